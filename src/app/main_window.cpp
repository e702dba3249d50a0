#include "app/main_window.h"

#include "app/about_box.h"
#include "app/bus_thread.h"
#include "app/gui_page.h"
#include "app/input_gate.h"
#include "app/chip_page.h"
#include "app/dialogs.h"
#include "app/hex_widgets.h"
#include "app/port_box.h"
#include "app/progress_window.h"
#include "bus/family_table.h"
#include "bus/wirefunctions.h"
#include "drivers/ds18b20.h"
#include "link/cancel.h"
#include "link/portfunctions.h"
#include "model/chipfunctions.h"
#include "model/hexview.h"
#include "model/language.h"
#include "model/memfiles.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/ui_hooks.h"
#include "model/ui_texts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wb {

namespace {

constexpr MessageId MsgRomLineNotSelected = 1;
constexpr MessageId MsgPortNotAvailable = 2;
constexpr MessageId MsgPortOpen = 4;
constexpr MessageId MsgPortClosed = 5;
constexpr MessageId MsgCancelled = 115;

QString Q(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Courier New's metrics; Liberation Mono is its free twin.
QFont FixedFont(int points = 9)
{
    QFont f("Liberation Mono");
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(points);
    return f;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), bus_(new BusThread(this))
{
    setObjectName("Form1");
    setWindowTitle("Wirebench v.3.0");

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Timer1.setParent(this);
    BuildTopPanel();
    BuildChipPage();
    column->addWidget(Panel1);
    column->addWidget(Panel2);
    column->addWidget(Panel3);
    column->addStretch();
    // The window sizes itself to the panels that are visible.
    column->setSizeConstraint(QLayout::SetFixedSize);
    setCentralWidget(central);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // the window follows the page's height
    BuildMenus();

    Timer1.setObjectName("Timer1");
    Timer1.setInterval(2000);
    AboutBox_ = new TAboutBox(this);

    // Lines come from the bus thread as well; they reach the log in the order they were sent.
    SetLogSink([this](const std::string& line) {
        const QString text = QString::fromStdString(line);
        PostToGuiThread([this, text] { AppendLogLine(text); });
    });
    // A failed exchange on the bus thread closes the port there, where it lives.
    SetDisconnectHook([this] {
        if (OnGuiThreadNow()) {
            Disconnect();
            return;
        }
        ClosePort();
        PostToGuiThread([this] { ShowDisconnected(); });
        SendMsg(MsgPortClosed);
    });
    InstallProgressWindow(this);

    // Start-up, in its order: no port, no chip, page hidden, only Connect enabled, the list's
    // headers, then the settings and the language.
    CurrentChip = 0;
    Panel2->HideChipPage(); // the log alone, visible from the start
    Panel3->hide();
    Timer1.stop();
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    RenderDeviceList(false);
    if (const auto error = LoadOptions())
        statusBar()->showMessage(QString::fromStdString(*error) + " English is used.");
    ApplyLanguage();
}

TForm1::~TForm1()
{
    EndProgressWindow();
    ResetUiHooks();
    SetLogSink(nullptr);
    delete bus_; // closes the port on its own thread first
}

void TForm1::AppendLogLine(const QString& line)
{
    Panel2->Log()->appendPlainText(line);
}

bool TForm1::OperationBusy() const
{
    return bus_->Busy();
}

bool TForm1::RunJob(const std::function<void()>& job, std::vector<QWidget*> allowed)
{
    if (bus_->Busy())
        return false;
    bool closeHeldBack = false;
    {
        InputGate gate(this, std::move(allowed));
        bus_->Run(job);
        closeHeldBack = gate.CloseHeldBack();
    }
    EndProgressWindow();
    // A close asked for during the job cancelled it; the window closes now that it ended.
    if (closeHeldBack || closeAfterJob_) {
        closeAfterJob_ = false;
        close();
    }
    return true;
}

void TForm1::BuildTopPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    auto* grid = new QGridLayout(Panel1);

    Button1 = new QPushButton("Connect", Panel1);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Disconnect", Panel1);
    Button2->setObjectName("Button2");
    ComboBox1 = new PortBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setMinimumContentsLength(22);
    Button3 = new QPushButton("Scan 1-Wire Bus", Panel1);
    Button3->setObjectName("Button3");
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(145, 67);
    Image1->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel("Founded:", Panel1);
    Label1->setObjectName("Label1");
    Edit2 = new QLineEdit("0", Panel1);
    Edit2->setObjectName("Edit2");
    Edit2->setReadOnly(true);
    Edit2->setFixedWidth(40);
    Label2 = new QLabel("Selected ROM:", Panel1);
    Label2->setObjectName("Label2");
    // Typed over with the ROM field's key rules, never read-only to the keyboard's caret.
    Edit3 = new HexLineEdit(HexLineEdit::Rules::RomField, "FF FF FF FF FF FF FF FF", Panel1);
    Edit3->setObjectName("Edit3");
    Edit3->setFont(FixedFont());
    Edit3->setStyleSheet("QLineEdit { color: red; background: palette(tool-tip-base); }");
    Edit3->setMinimumWidth(QFontMetrics(FixedFont()).horizontalAdvance(QString(26, 'F')));

    StringGrid1 = new QTableWidget(2, 3, Panel1);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setFont(FixedFont(8));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Wide enough for the three columns after a search and the scroll bar beside them.
    StringGrid1->setFixedSize(26 + 193 + 394 + StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4,
                              18 * 8 + 4);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(StringGrid1);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* select = PopupMenu1->addAction("Select ROM");
    select->setObjectName("Select1");
    connect(select, &QAction::triggered, this, &TForm1::Select1Click);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(ComboBox1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 0, 1, 4);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit2, 1, 1, Qt::AlignLeft);
    grid->addWidget(Edit1, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit3, 2, 1, 1, 2);
    grid->addWidget(Image1, 0, 4, 3, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(StringGrid1, 3, 0, 1, 5);
    grid->setColumnStretch(3, 1);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    // Only a committed choice changes the port: typing a name alone does not drop a connection.
    connect(ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TForm1::ComboBox1Change);
}

void TForm1::BuildChipPage()
{
    // The file-name line sits under the chip page and comes and goes with it.
    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    auto* line = new QHBoxLayout(Panel3);
    StaticText1 = new QLabel(Panel3);
    StaticText1->setObjectName("StaticText1");
    line->addWidget(StaticText1);

    Panel2 = new ChipPage({Edit1, Image1, Panel3, &Timer1}, this);
    for (int b = 4; b <= 12; ++b)
        connect(Panel2->OperationButton(b), &QPushButton::clicked, this, [this, b] { OperationButtonClick(b); });
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

void TForm1::OperationButtonClick(int button)
{
    if (bus_->Busy()) {
        // Stop Cyclic Polling is the one button a polling tick lets through: it cuts the tick's
        // wait short, and polling stops once the tick has ended.
        if (tickRunning_ && button == 8 && !DescribeRecipe(button).addressesDevice) {
            stopAfterTick_ = true;
            RequestCancel();
        }
        return;
    }
    if (!HasRecipe(button))
        return;
    if (!ConfirmBeforeRecipe(button)) {
        SendMsg(MsgCancelled);
        return;
    }
    GuiPage page(*this);
    RunJob([&] { RunRecipe(button, page); });
}

bool TForm1::ConfirmBeforeRecipe(int button)
{
    const RecipeEffect effect = DescribeRecipe(button);
    // Nothing reaches a device without a connection: the recipe says so itself.
    if (!effect.addressesDevice || !PortIsOpen())
        return true;
    const QString rom = Edit3->text().left(23);
    const auto family = static_cast<std::uint8_t>(rom.left(2).toUInt(nullptr, 16));
    const QString chip = QString::fromStdString(CurrentChipInfo.name);
    const QString command = Panel2->OperationButton(button)->text().replace("&&", "&");
    if (family != CurrentChip) {
        const bool noDevice = rom.compare("FF FF FF FF FF FF FF FF", Qt::CaseInsensitive) == 0;
        const std::string text =
            noDevice ? FillIn(UiText("question.noDevice"), {chip.toStdString(), command.toStdString()})
                     : FillIn(UiText("question.wrongDevice"),
                              {rom.left(2).toUpper().toStdString(), std::string(FamilyDescription(family)),
                               chip.toStdString(), command.toStdString()});
        if (!CurrentDialogs().question(this, Q(UiText("question.wrongDevice.title")), QString::fromStdString(text)))
            return false;
    }
    if (effect.wholeArea != 0) {
        const std::string text = FillIn(
            UiText("question.wholeWrite"),
            {std::to_string(Area(effect.wholeArea)->length), Panel2->TabText(Panel2->TabIndex()).toStdString(),
             chip.toStdString(), rom.toStdString()});
        if (!CurrentDialogs().question(this, Q(UiText("question.wholeWrite.title")), QString::fromStdString(text)))
            return false;
    }
    return true;
}

void TForm1::Timer1Timer()
{
    if (bus_->Busy())
        return; // never inside another operation; the timer stays as it was and ticks again
    GuiPage page(*this);
    tickRunning_ = true;
    stopAfterTick_ = false;
    RunJob([&] { PollingTick(page); }, {Panel2->OperationButton(8)});
    tickRunning_ = false;
    if (stopAfterTick_) {
        stopAfterTick_ = false;
        RunRecipe(8, *this); // logs 123 and 104, sends nothing
    }
}

HexViews& TForm1::Views()
{
    return *Panel2;
}

std::string TForm1::FieldText(int edit) const
{
    if (edit == 3)
        return Edit3->text().toStdString();
    const auto* field = Panel2->findChild<QLineEdit*>(QString("Edit%1").arg(edit));
    return field ? field->text().toStdString() : std::string();
}

void TForm1::SetFieldText(int edit, const std::string& text)
{
    if (auto* field = Panel2->findChild<QLineEdit*>(QString("Edit%1").arg(edit)))
        field->setText(QString::fromStdString(text));
}

bool TForm1::Checked(int checkBox) const
{
    const auto* box = Panel2->findChild<QCheckBox*>(QString("CheckBox%1").arg(checkBox));
    return box && box->isChecked();
}

bool TForm1::ConfirmLock()
{
    return CurrentDialogs().question(this, "Warning", "Copy & Lock Application register? Are you sure?");
}

void TForm1::ShowTemperature(float celsius)
{
    SetFieldText(4, TemperatureText(celsius, QLocale().decimalPoint().toStdString()));
}

void TForm1::SetPolling(bool on)
{
    if (on)
        Timer1.start();
    else
        Timer1.stop();
}

QAction* TForm1::AddAction(QMenu* menu, const char* objectName, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(objectName);
    return a;
}

void TForm1::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* file = bar->addMenu("File");
    file->setObjectName("File1");
    connect(AddAction(file, "Open1", "Load Data from File..."), &QAction::triggered, this, &TForm1::Open1Click);
    connect(AddAction(file, "Save1", "Save Data to File"), &QAction::triggered, this, &TForm1::Save1Click);
    connect(AddAction(file, "Saveas1", "Save Data to File as..."), &QAction::triggered, this, &TForm1::Saveas1Click);
    connect(AddAction(file, "SaveLogas1", "Save Log as..."), &QAction::triggered, this, &TForm1::SaveLogas1Click);
    connect(AddAction(file, "ClearLog1", "Clear Log"), &QAction::triggered, this, &TForm1::ClearLog1Click);
    file->addSeparator();
    connect(AddAction(file, "Exit1", "Exit"), &QAction::triggered, this, &TForm1::Exit1Click);

    QMenu* chips = bar->addMenu("ChipSelect");
    chips->setObjectName("ChipSelect1");
    for (const CatalogueEntry& chip : ChipCatalogue()) {
        QAction* item = AddAction(chips, std::string(chip.menuItem).c_str(), QString::fromUtf8(chip.name.data(), chip.name.size()));
        connect(item, &QAction::triggered, this, [this, code = chip.code] { ChipSelectClick(code); });
    }

    QMenu* lang = bar->addMenu("LangSelect");
    lang->setObjectName("LangSelect1");
    connect(AddAction(lang, "Lang1", "  English"), &QAction::triggered, this, &TForm1::Lang1Click);
    connect(AddAction(lang, "Lang2", "  Русский"), &QAction::triggered, this, &TForm1::Lang2Click);

    QMenu* help = bar->addMenu("Help");
    help->setObjectName("Help1");
    connect(AddAction(help, "About1", "About"), &QAction::triggered, this, &TForm1::About1Click);
}

void TForm1::ApplyLanguage()
{
    for (const ControlCaption& c : LanguageCaptions()) {
        const QString name = QString::fromUtf8(c.control.data(), static_cast<int>(c.control.size()));
        const QString text = QString::fromUtf8(c.text.data(), static_cast<int>(c.text.size()));
        QObject* control = findChild<QObject*>(name);
        if (auto* menu = qobject_cast<QMenu*>(control))
            menu->setTitle(text);
        else if (auto* action = qobject_cast<QAction*>(control))
            action->setText(text);
        else if (auto* button = qobject_cast<QPushButton*>(control))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
    }
}

void TForm1::Connect()
{
    const QString port = ComboBox1->currentText();
    const std::string device = PortDeviceName(port.toStdString());
    RunJob([&] { OpenPort(device); });
    if (!PortIsOpen()) {
        SendMsg(MsgPortNotAvailable);
        return;
    }
    openPort_ = port;
    Button1->setEnabled(false);
    Button2->setEnabled(true);
    Button3->setEnabled(true);
    EnableChipButtons();
    SendMsg(MsgPortOpen);
    // What a user does next: scan. The port box keeps its text unselected.
    Button3->setFocus(Qt::OtherFocusReason);
}

void TForm1::Disconnect()
{
    RunJob([] { ClosePort(); });
    ShowDisconnected();
    SendMsg(MsgPortClosed);
}

void TForm1::ShowDisconnected()
{
    openPort_.clear();
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    DisableChipButtons();
}

void TForm1::EnableChipButtons()
{
    Panel2->EnableChipButtons();
}

void TForm1::DisableChipButtons()
{
    Panel2->DisableChipButtons();
}

void TForm1::Button1Click()
{
    Connect();
}

void TForm1::Button2Click()
{
    Disconnect();
}

void TForm1::Button3Click()
{
    int count = 0;
    if (!RunJob([&] { count = ScanBus(); }))
        return;
    RenderDeviceList(true);
    Edit2->setText(QString::number(count));
}

void TForm1::RenderDeviceList(bool afterSearch)
{
    const auto& rows = DeviceList();
    StringGrid1->clearContents();
    StringGrid1->setHorizontalHeaderLabels({"№", "ROM Number", "Description"});
    // An empty list still shows one empty row under the header.
    StringGrid1->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int c = 0; c < 3; ++c)
        StringGrid1->setItem(0, c, new QTableWidgetItem(QString()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        StringGrid1->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(rows[r].number)));
        StringGrid1->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(rows[r].rom)));
        StringGrid1->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(rows[r].description)));
    }
    StringGrid1->setColumnWidth(0, 26);
    StringGrid1->setColumnWidth(1, 193);
    StringGrid1->setColumnWidth(2, afterSearch && !rows.empty() ? 394 : 150);
}

void TForm1::ComboBox1Change()
{
    if (PortIsOpen() && ComboBox1->currentText() != openPort_)
        Disconnect();
}

void TForm1::Select1Click()
{
    const int row = StringGrid1->currentRow();
    const QTableWidgetItem* number = row >= 0 ? StringGrid1->item(row, 0) : nullptr;
    if (!number || number->text().isEmpty()) {
        SendMsg(MsgRomLineNotSelected);
        return;
    }
    const QString rom = StringGrid1->item(row, 1)->text();
    Edit3->setText(rom);
    // The chip type follows the device: its family code is the ROM text's first byte.
    ChipSelectClick(static_cast<std::uint8_t>(rom.left(2).toUInt(nullptr, 16)));
}

void TForm1::ChipSelectClick(std::uint8_t code)
{
    // A new section of the log, not a new log: what happened before stays readable.
    if (!Panel2->Log()->document()->isEmpty())
        Panel2->Log()->appendPlainText(QString());
    SelectChip(code);
    PrepareAreas(code);
    Panel2->LayoutChipPage(code);
}

void TForm1::FileDone(const std::string& fileName, const FileOutcome& outcome)
{
    if (outcome.current)
        StaticText1->setText(QString::fromStdString(fileName));
    if (outcome.error)
        CurrentDialogs().errorBox(this, "Wirebench", QString::fromStdString(*outcome.error));
}

void TForm1::Open1Click()
{
    const QString name = CurrentDialogs().openFileName(this, "*.hex;;*.bin");
    if (name.isEmpty())
        return;
    const std::string fileName = name.toStdString();
    FileDone(fileName, LoadDataFile(fileName, *Panel2));
}

void TForm1::Save1Click()
{
    const SaveRequest request = SaveDataRequest(StaticText1->text().toStdString());
    if (request.ask == SaveRequest::Ask::FileName) {
        Saveas1Click();
        return;
    }
    const QString question = QString::fromStdString(FillIn(UiText("question.overwrite"), {request.target.fileName}));
    if (!CurrentDialogs().confirm(this, QString(), question))
        return;
    FileDone(request.target.fileName, SaveDataFile(request.target, *Panel2));
}

void TForm1::Saveas1Click()
{
    const QString binFilter = "*.bin";
    QString selected = binFilter;
    const QString name = CurrentDialogs().saveFileName(this, binFilter + ";;*.hex", &selected);
    if (name.isEmpty())
        return;
    const SaveTarget target = SaveAsTarget(name.toStdString(), selected == binFilter ? DataFormat::Bin : DataFormat::Hex);
    FileDone(target.fileName, SaveDataFile(target, *Panel2));
}

void TForm1::Exit1Click()
{
    if (bus_->Busy())
        return;
    if (PortIsOpen())
        Disconnect();
    if (const auto error = SaveOptions()) {
        CurrentDialogs().errorBox(this, "Wirebench", QString::fromStdString(*error));
        return;
    }
    exiting_ = true;
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A running operation is asked to stop first; the window closes once it has.
    if (bus_->Busy()) {
        RequestCancel();
        closeAfterJob_ = true;
        event->ignore();
        return;
    }
    // Only File, Exit saves the settings; the title bar's close just ends the program.
    if (!exiting_)
        RunJob([] { ClosePort(); });
    AboutBox_->hide();
    event->accept();
}

void TForm1::About1Click()
{
    AboutBox_->show();
    AboutBox_->raise();
    AboutBox_->activateWindow();
}

void TForm1::Lang1Click()
{
    InterfaceLanguage = 0;
    ApplyLanguage();
}

void TForm1::Lang2Click()
{
    InterfaceLanguage = 1;
    ApplyLanguage();
}

void TForm1::ClearLog1Click()
{
    Panel2->Log()->clear();
}

void TForm1::SaveLogas1Click()
{
    // Text files, and the name exactly as chosen: nothing is added to it.
    const QString name = CurrentDialogs().saveFileName(this, Q(UiText("filter.log")), nullptr);
    if (name.isEmpty())
        return;
    QString text;
    const QStringList lines = Panel2->Log()->toPlainText().split('\n');
    if (!Panel2->Log()->document()->isEmpty())
        for (const QString& line : lines)
            text += line + "\r\n";
    // Written beside the target and renamed over it: a failed save leaves an older log whole.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        CurrentDialogs().errorBox(this, "Wirebench", QString("Cannot write file \"%1\". %2").arg(name, file.errorString()));
}

} // namespace wb
