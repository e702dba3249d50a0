#include "app/chip_page.h"

#include "app/app_paths.h"
#include "app/dialogs.h"
#include "app/hex_widgets.h"
#include "link/portfunctions.h"
#include "model/chip_layouts.h"
#include "model/chipfunctions.h"
#include "model/messages.h"
#include "model/ui_texts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace wb {

namespace {

// The layouts leave 29 pixels of a tab control's height to its tabs and borders.
constexpr int kTabOverheadBase = 29;
// A caption has 16 pixels before whatever lies under it.
constexpr int kCaptionPitch = 16;

QString QText(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString MissingPictureText()
{
    // The address at the end is the program's own help page.
    return QString("Невозможно отобразить схему подключения,\n"
                   "(не найден файл картинки). Или подключайте\n"
                   "по даташиту, или скачайте полную версию\n"
                   "программы с сайта ") +
           "file://" + DocumentPath("docs/help.md");
}

// Height that a tab control spends on its tabs and frame in the platform's style.
int TabOverhead()
{
    QTabWidget probe;
    auto* sheet = new QWidget;
    probe.addTab(sheet, "Page 1");
    probe.addTab(new QWidget, "Page 2");
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.resize(400, 300);
    probe.show();
    const int overhead = 300 - sheet->height();
    probe.hide();
    return overhead;
}

} // namespace

ChipPage::ChipPage(const ChipPageNeighbours& neighbours, QWidget* parent) : QFrame(parent), neighbours_(neighbours)
{
    setObjectName("Panel2");
    for (int i = 0; i < 9; ++i) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(QString("Button%1").arg(i + 4));
    }
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QString("Label%1").arg(i + 3));
    }
    for (int i = 0; i < 3; ++i)
        edits_[i] = new HexLineEdit(HexLineEdit::Rules::ByteField, "00", this);
    edits_[3] = new QLineEdit("00", this);
    edits_[3]->setReadOnly(true); // Edit7 only shows a result
    for (int i = 0; i < 4; ++i)
        edits_[i]->setObjectName(QString("Edit%1").arg(i + 4));
    for (int i = 0; i < 4; ++i) {
        checkBoxes_[i] = new QCheckBox(this);
        checkBoxes_[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    for (int i = 0; i < 2; ++i) {
        tabSheets_[i] = new QWidget;
        tabSheets_[i]->setObjectName(QString("TabSheet%1").arg(i + 1));
        PageControl1->addTab(tabSheets_[i], QString("Page %1").arg(i + 1));
    }
    // Two working copies of the chip's data: say so where the user meets them.
    for (int i = 0; i < 2; ++i) {
        const std::string_view tip = UiText(i == 0 ? "tab.page1.tooltip" : "tab.page2.tooltip");
        PageControl1->setTabToolTip(i, QText(tip));
    }
    for (unsigned view = 1; view <= kViewCount; ++view) {
        QWidget* sheet = tabSheets_[(view - 1) % 2]; // odd views on "Page 1"
        viewLabels_[view - 1] = new QLabel(sheet);
        viewLabels_[view - 1]->setObjectName(QString("Label%1").arg(view + 6));
        views_[view - 1] = new HexView(view, sheet);
    }

    Label15 = new QLabel("Log:", this);
    Label15->setObjectName("Label15");
    RichEdit9 = new QPlainTextEdit(this);
    RichEdit9->setObjectName("RichEdit9");
    RichEdit9->setReadOnly(true);
    RichEdit9->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit9->setStyleSheet("QPlainTextEdit { background: rgb(255, 251, 240); }"); // cream

    ComputeScale();
    // Until a chip type has a layout the page holds the log alone.
    setMinimumWidth(X(kPageWidth));
    Label15->setGeometry(X(kLogLeft), Y(4), X(kLogWidth), Y(kLabelHeight));
    RichEdit9->setGeometry(X(kLogLeft), Y(4 + kCaptionPitch), X(kLogWidth), Y(kLogHeight));
    setFixedHeight(Y(4 + kCaptionPitch + kLogHeight + 4));
    HideChipPage();
}

void ChipPage::ComputeScale()
{
    const QFontMetrics fm(font());
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);

    // Across: the widest need of any caption in any layout against the width it is given
    // there (a control never reaches past the page's right edge).
    double across = 1.0;
    for (const ChipLayout& layout : ChipLayouts()) {
        for (const LayoutControl& c : ShownControls(layout)) {
            int need = 0;
            switch (KindOf(c.name)) {
            case ControlKind::Button:
                need = QPushButton(QText(c.text)).sizeHint().width();
                break;
            case ControlKind::CheckBox:
                need = QCheckBox(QText(c.text)).sizeHint().width();
                break;
            case ControlKind::Label:
                need = QLabel(QText(c.text)).sizeHint().width();
                break;
            case ControlKind::Edit:
                need = fm.horizontalAdvance(QText(c.text)) + 2 * frame + 2 * 2 + 1; // text margins and caret
                break;
            }
            const int room = std::min(c.width, kPageWidth - c.left);
            across = std::max(across, static_cast<double>(need) / room);
        }
        for (const LayoutViewPair& v : layout.views)
            across = std::max(across, static_cast<double>(QLabel(QText(v.caption)).sizeHint().width()) / kViewWidth);
    }
    // The dump's 44 columns and the scroll bar inside a view.
    const int dump = QFontMetrics(views_[0]->font()).horizontalAdvance(QString(kLineCharacters, '0')) + 2 * frame + 4 +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    across = std::max(across, static_cast<double>(dump) / kViewWidth);

    // Down: a line of text inside each kind of control, and a caption within its pitch.
    const int line = fm.height();
    double down = 1.0;
    down = std::max(down, static_cast<double>(line + 2 * frame) / kButtonHeight);
    down = std::max(down, static_cast<double>(line + 2 * frame + 2) / kEditHeight);
    down = std::max(down, static_cast<double>(std::max(line, style()->pixelMetric(QStyle::PM_IndicatorHeight))) /
                              kCheckBoxHeight);
    down = std::max(down, static_cast<double>(line) / kCaptionPitch);

    scaleX_ = across;
    scaleY_ = down;
    tabExtra_ = std::max(0, TabOverhead() - Y(kTabOverheadBase));
}

int ChipPage::X(int base) const
{
    return static_cast<int>(std::lround(base * scaleX_));
}

int ChipPage::Y(int base) const
{
    return static_cast<int>(std::lround(base * scaleY_));
}

int ChipPage::HeightOfKind(ControlKind kind) const
{
    if (kind == ControlKind::Label) // a caption may take its pitch if the font needs it
        return std::min(Y(kCaptionPitch), std::max(Y(kLabelHeight), QFontMetrics(font()).height()));
    return Y(HeightOf(kind));
}

QWidget* ChipPage::Control(std::string_view name) const
{
    return findChild<QWidget*>(QText(name), Qt::FindDirectChildrenOnly);
}

void ChipPage::PlaceControls(const ChipLayout& layout)
{
    for (const LayoutControl& c : ShownControls(layout)) {
        QWidget* w = Control(c.name);
        if (!w)
            continue;
        const QString text = QText(c.text);
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text); // "&&" shows as one "&"
        else if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(text);
        const int width = std::min(X(c.width), X(kPageWidth) - X(c.left));
        w->setGeometry(X(c.left), Y(c.top), width, HeightOfKind(KindOf(c.name)));
        w->show();
    }
}

void ChipPage::PlaceViews(const ChipLayout& layout)
{
    int extra = 0; // what the platform's tabs need beyond the layout's allowance
    if (layout.pageControl) {
        extra = tabExtra_;
        PageControl1->setGeometry(0, Y(layout.pageControl->top), X(kPageWidth), Y(layout.pageControl->height) + extra);
        PageControl1->show();
    }
    for (const LayoutViewPair& pair : layout.views) {
        for (unsigned view : {2 * pair.pair - 1, 2 * pair.pair}) {
            QLabel* caption = viewLabels_[view - 1];
            caption->setText(QText(pair.caption));
            caption->setGeometry(0, Y(pair.labelTop), X(kViewWidth), HeightOfKind(ControlKind::Label));
            caption->show();
            HexView* hex = views_[view - 1];
            hex->setGeometry(0, Y(pair.viewTop), X(kViewWidth), Y(pair.viewHeight));
            SetText(view, InitAreaViews(view).value_or(std::string()), 0);
            hex->show();
        }
    }
    Label15->setGeometry(X(kLogLeft), Y(layout.logLabelTop) + extra, X(kLogWidth), HeightOfKind(ControlKind::Label));
    RichEdit9->setGeometry(X(kLogLeft), Y(layout.logTop) + extra, X(kLogWidth), Y(kLogHeight));
    setFixedHeight(Y(layout.panelHeight) + extra);
}

void ChipPage::LayoutChipPage(std::uint8_t code)
{
    HideChipPage();
    if (PortIsOpen())
        EnableChipButtons();
    else
        DisableChipButtons();
    if (const ChipLayout* layout = ChipLayoutFor(code)) {
        PlaceControls(*layout);
        PlaceViews(*layout);
        if (layout->hint != 0)
            SendMsg(layout->hint);
    }
    ShowChipPage();
}

void ChipPage::HideChipPage()
{
    neighbours_.Panel3->hide();
    for (QWidget* w : buttons_)
        w->hide();
    for (QWidget* w : labels_)
        w->hide();
    for (QWidget* w : edits_)
        w->hide();
    PageControl1->hide();
    for (QWidget* w : viewLabels_)
        w->hide();
    for (QWidget* w : views_)
        w->hide();
    // No polling tick may run against a page being rebuilt.
    neighbours_.Timer1->stop();
    for (QCheckBox* box : checkBoxes_) {
        box->setChecked(false);
        box->hide();
    }
}

void ChipPage::ShowChipPage()
{
    show();
    neighbours_.Panel3->show();
    neighbours_.Edit1->setText(QString::fromStdString(CurrentChipInfo.name));
    // The picture is looked up by its bare name, in the current directory.
    const QString picture = QString::fromStdString(CurrentChipInfo.picture);
    QPixmap pixmap;
    if (!picture.isEmpty() && QFileInfo(picture).isFile() && pixmap.load(picture)) {
        neighbours_.Image1->setPixmap(
            pixmap.scaled(neighbours_.Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        CurrentDialogs().errorBox(nullptr, "Error", MissingPictureText());
        neighbours_.Image1->clear();
    }
}

void ChipPage::EnableChipButtons()
{
    for (QPushButton* b : buttons_)
        b->setEnabled(true);
}

void ChipPage::DisableChipButtons()
{
    for (QPushButton* b : buttons_)
        b->setEnabled(false);
}

QPushButton* ChipPage::OperationButton(int number) const
{
    return number >= 4 && number <= 12 ? buttons_[number - 4] : nullptr;
}

QString ChipPage::TabText(int index) const
{
    return PageControl1->tabText(index);
}

int ChipPage::TabIndex() const
{
    return PageControl1->currentIndex();
}

std::string ChipPage::Text(unsigned view) const
{
    return view >= 1 && view <= kViewCount ? views_[view - 1]->ModelText() : std::string();
}

void ChipPage::SetText(unsigned view, const std::string& text, int caret)
{
    if (view >= 1 && view <= kViewCount)
        views_[view - 1]->SetModelText(text, caret);
}

void ChipPage::SetCaret(unsigned view, int caret)
{
    if (view >= 1 && view <= kViewCount)
        views_[view - 1]->SetModelCaret(caret);
}

} // namespace wb
