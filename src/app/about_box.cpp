#include "app/about_box.h"

#include "app/app_paths.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace wb {

QString TAboutBox::Label5Target() { return DocumentPath("docs/gateway-protocol.md"); }
QString TAboutBox::Label7Target() { return DocumentPath("README.md"); }
QString TAboutBox::Label11Target() { return DocumentPath("docs/help.md"); }

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("AboutBox");
    setWindowTitle("About Wirebench");
    panel_ = new QFrame(this);
    panel_->setObjectName("Panel1");
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelLayout_ = new QVBoxLayout(panel_);

    AddText("A freeware program that was created");
    AddText("to demonstrate the ability to read/write chips");
    AddText("with 1-Wire interface using");
    AddLink("Label5", "UART to I2C/SPI/1W gateway", Label5Target());
    AddText("The Wirebench team");
    AddLink("Label7", "Wirebench on this computer (README)", Label7Target());
    AddText("Get online help on using the program");
    AddText("through our telegram-bot:");
    AddLink("Label11", "Wirebench help page", Label11Target());

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Version 3.0", panel_));
    bottom->addStretch();
    bottom->addWidget(new QLabel("Wirebench project", panel_));
    panelLayout_->addSpacing(8);
    panelLayout_->addLayout(bottom);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(panel_);
    outer->addWidget(ok, 0, Qt::AlignHCenter);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::AddText(const QString& text)
{
    auto* label = new QLabel(text, panel_);
    label->setAlignment(Qt::AlignHCenter);
    panelLayout_->addWidget(label);
}

QLabel* TAboutBox::AddLink(const char* objectName, const QString& text, const QString& target)
{
    auto* label = new QLabel(QString("<a href=\"%1\">%2</a>").arg(QUrl::fromLocalFile(target).toString(), text), panel_);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The system's default handler opens it; a link it cannot open shows nothing.
    label->setOpenExternalLinks(false);
    connect(label, &QLabel::linkActivated, this, [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    panelLayout_->addWidget(label);
    return label;
}

} // namespace wb
