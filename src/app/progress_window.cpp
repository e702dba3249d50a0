#include "app/progress_window.h"

#include "app/bus_thread.h"
#include "app/qt_text.h"
#include "link/cancel.h"
#include "model/ui_hooks.h"
#include "model/ui_texts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace wb {

namespace {

std::unique_ptr<TLBar> current;
std::atomic<int> lastPosted{-1}; // the bus thread posts a position only when it changes

QString Text(std::string_view key)
{
    return Q(UiText(key));
}

void Open(QWidget* parent)
{
    if (current)
        return;
    current = std::make_unique<TLBar>(parent);
    QPointer<TLBar> window = current.get();
    QTimer::singleShot(kProgressShowDelayMs, current.get(), [window] {
        if (window)
            window->show();
    });
}

} // namespace

TLBar::TLBar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("LBar");
    setWindowTitle(QString());
    setWindowModality(Qt::ApplicationModal);
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ProgressBar1 = new QProgressBar(panel);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setMinimumSize(265, 16);
    cancel_ = new QPushButton(Text("progress.cancel"), panel);
    cancel_->setObjectName("CancelButton");
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &TLBar::Cancel);
    auto* inner = new QHBoxLayout(panel);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->addWidget(ProgressBar1, 1);
    inner->addWidget(cancel_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(panel);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TLBar::SetPosition(int percent)
{
    ProgressBar1->setValue(percent);
}

int TLBar::Position() const
{
    return ProgressBar1->value();
}

void TLBar::Cancel()
{
    RequestCancel();
    cancel_->setEnabled(false); // asked once; the operation stops at its next safe point
}

void TLBar::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TLBar::reject()
{
    Cancel();
}

TLBar* CurrentProgressWindow()
{
    return current.get();
}

void InstallProgressWindow(QWidget* parent)
{
    SetProgressHooks({[parent] { PostToGuiThread([parent] { Open(parent); }); },
                      [](int percent) {
                          if (lastPosted.exchange(percent) == percent)
                              return;
                          PostToGuiThread([percent] {
                              if (current)
                                  current->SetPosition(percent);
                          });
                      },
                      [] {}});
}

void EndProgressWindow()
{
    current.reset();
    lastPosted = -1;
}

} // namespace wb
