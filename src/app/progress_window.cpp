#include "app/progress_window.h"

#include "model/ui_hooks.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

namespace wb {

namespace {

std::unique_ptr<TLBar> current;

// Paints now, without the event loop: posted layout and show events are delivered, user input
// and timers are not.
void PaintNow(QWidget* w)
{
    QCoreApplication::sendPostedEvents();
    w->repaint();
}

} // namespace

TLBar::TLBar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("LBar");
    setWindowTitle(QString());
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ProgressBar1 = new QProgressBar(panel);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setFixedSize(265, 16);
    ProgressBar1->setTextVisible(false);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(ProgressBar1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(panel);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TLBar::SetPosition(int percent)
{
    ProgressBar1->setValue(percent);
    PaintNow(this);
}

int TLBar::Position() const
{
    return ProgressBar1->value();
}

void TLBar::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TLBar::reject() {}

TLBar* CurrentProgressWindow()
{
    return current.get();
}

void InstallProgressWindow(QWidget* parent)
{
    SetProgressHooks({[parent] {
                          current = std::make_unique<TLBar>(parent);
                          current->show();
                          PaintNow(current.get());
                      },
                      [](int percent) {
                          if (current)
                              current->SetPosition(percent);
                      },
                      [] { current.reset(); }});
}

} // namespace wb
