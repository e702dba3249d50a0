// The chip page as a user meets it: choosing a chip type lays out its buttons, fields and hex
// views; the views and hex fields take typing only by overwriting; the pictures; data files
// through the File menu.
#include "app/app_paths.h"
#include "app/chip_page.h"
#include "support/window_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>

namespace {

using wbtest::WindowFixture;

QString Message(wb::MessageId id)
{
    return QString::fromUtf8(wb::MessageText(id, 0)->data());
}

QString FreshLine(const char* address)
{
    return QString(address) + ": FF FF FF FF FF FF FF FF   |   " + QString(8, QChar(0x044F)); // 0xFF is "я"
}

class ChipPage : public WindowFixture {
protected:
    wb::ChipPage* Page() { return Find<wb::ChipPage>("Panel2"); }
    QPlainTextEdit* View(int n) { return Find<QPlainTextEdit>(QString("RichEdit%1").arg(n).toLatin1()); }
    QString Line(int view, int line) { return View(view)->document()->findBlockByNumber(line).text(); }
    // Shown on its page, whichever tab is in front.
    bool Shown(const char* name) { return !Find<QWidget>(name)->isHidden(); }
    QStringList ShownOf(const QStringList& names)
    {
        QStringList shown;
        for (const QString& n : names)
            if (Shown(n.toLatin1()))
                shown << n;
        return shown;
    }
    QStringList Names(const char* stem, int first, int last)
    {
        QStringList names;
        for (int i = first; i <= last; ++i)
            names << QString("%1%2").arg(stem).arg(i);
        return names;
    }
    void PutPicture(const char* name)
    {
        QImage picture(580, 268, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(dir.filePath(name), "JPG"));
    }
    // Puts the caret of view n at a line and column, as a click would.
    void CaretAt(int view, int line, int column)
    {
        QTextCursor c = View(view)->textCursor();
        c.setPosition(View(view)->document()->findBlockByNumber(line).position() + column);
        View(view)->setTextCursor(c);
        View(view)->setFocus();
    }
    void SelectRow(int row)
    {
        Find<QTableWidget>("StringGrid1")->setCurrentCell(row, 0);
        Trigger("Select1");
    }
    int RowOf(std::uint8_t family)
    {
        auto* grid = Find<QTableWidget>("StringGrid1");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1)->text().startsWith(QString("%1").arg(family, 2, 16, QChar('0')).toUpper()))
                return r;
        ADD_FAILURE() << "no row of family " << int(family);
        return -1;
    }
};

TEST_F(ChipPage, Ds2431LaysOutSevenButtonsTheTaBlockAndThreeViewPairs)
{
    Trigger("DS24311");
    EXPECT_TRUE(Find<QWidget>("Panel2")->isVisible());
    EXPECT_TRUE(Find<QWidget>("Panel3")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), "DS2431");
    EXPECT_EQ(Log(), QStringList({"Chip DS2431 is selected."}));

    const QStringList seven = Names("Button", 4, 10);
    EXPECT_EQ(ShownOf(Names("Button", 4, 12)), seven);
    for (const QString& b : seven)
        EXPECT_FALSE(Button(b.toLatin1())->isEnabled()) << b.toStdString();
    EXPECT_EQ(Button("Button6")->text(), "Copy Scratchpad to Memory");

    QStringList ta;
    for (const char* name : {"Label3", "Label4", "Label5", "Label6"})
        ta << Find<QLabel>(name)->text();
    EXPECT_EQ(ta, QStringList({"TA1", "TA2", "E/S", "Test"}));
    for (const char* name : {"Edit4", "Edit5", "Edit6", "Edit7"})
        EXPECT_EQ(Find<QLineEdit>(name)->text(), "00") << name;
    EXPECT_EQ(ShownOf(Names("Edit", 4, 7)).size(), 4);
    EXPECT_TRUE(ShownOf(Names("CheckBox", 1, 4)).isEmpty());

    EXPECT_EQ(ShownOf(Names("RichEdit", 1, 8)), Names("RichEdit", 1, 6));
    const char* captions[] = {"EEPROM Data Memory:", "Registers Page:", "Scratchpad:"};
    for (int view = 1; view <= 6; ++view)
        EXPECT_EQ(Find<QLabel>(QString("Label%1").arg(view + 6).toLatin1())->text(), captions[(view - 1) / 2]);
    EXPECT_EQ(View(1)->blockCount(), 16);
    EXPECT_EQ(Line(2, 15), FreshLine("0078"));
    EXPECT_EQ(Line(3, 0), FreshLine("0080"));
    EXPECT_EQ(View(5)->toPlainText(), FreshLine("0000"));
    auto* tabs = Find<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs->tabText(0), "Page 1");
    EXPECT_EQ(tabs->tabText(1), "Page 2");

    // The window keeps its size from page to page; the page fills what it is given.
    const QSize window = Form().size();
    Trigger("DS18B201");
    EXPECT_EQ(Form().size(), window);

    Trigger("DS24311");
    ConnectToSimulator();
    for (const QString& b : seven)
        EXPECT_TRUE(Button(b.toLatin1())->isEnabled()) << b.toStdString();
    Click("Button2");
    EXPECT_FALSE(Button("Button4")->isEnabled());
}

TEST_F(ChipPage, Ds18b20AfterDs1994DropsTheTaBlockCheckBoxesAndPolling)
{
    Trigger("DS19941");
    EXPECT_EQ(ShownOf(Names("CheckBox", 1, 4)).size(), 4);
    Find<QCheckBox>("CheckBox3")->setChecked(true);
    auto* timer = Find<QTimer>("Timer1");
    timer->start();

    Trigger("DS18B201");
    EXPECT_FALSE(timer->isActive());
    // A new section of the log; the earlier one stays above it.
    EXPECT_EQ(Section(), QStringList({Message(203), Message(131)}));
    EXPECT_EQ(Log().first(), Message(215));
    EXPECT_TRUE(ShownOf(Names("CheckBox", 1, 4)).isEmpty());
    for (QCheckBox* box : Form().findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(ShownOf(Names("Button", 4, 12)), Names("Button", 4, 10));
    EXPECT_EQ(ShownOf(Names("Label", 3, 6)), QStringList({"Label3"}));
    EXPECT_EQ(Find<QLabel>("Label3")->text(), "Temperature (oC)");
    EXPECT_EQ(ShownOf(Names("Edit", 4, 7)), QStringList({"Edit4"}));
    EXPECT_EQ(Find<QLineEdit>("Edit4")->text(), "???");
    EXPECT_EQ(Button("Button6")->text(), "Copy Scratchpad to EEPROM");
    EXPECT_EQ(ShownOf(Names("RichEdit", 1, 8)), QStringList({"RichEdit1", "RichEdit2"}));
    EXPECT_EQ(Find<QLabel>("Label7")->text(), "Scratchpad:");
}

TEST_F(ChipPage, PagesWithoutViewsAndTheDs2430aLockButton)
{
    for (const char* item : {"DS24051", "DS28901"}) {
        Trigger(item);
        EXPECT_FALSE(Shown("PageControl1")) << item;
        EXPECT_TRUE(Shown("RichEdit9")) << item;
    }
    EXPECT_EQ(ShownOf(Names("Edit", 4, 7)), QStringList({"Edit4", "Edit5", "Edit6"}));
    Trigger("DS24301");
    EXPECT_TRUE(Shown("Button12"));
    // A doubled "&" shows one "&" and marks no accelerator.
    EXPECT_EQ(Button("Button12")->text(), "Copy Application Register && Lock");
    EXPECT_TRUE(Button("Button12")->shortcut().isEmpty());
}

TEST_F(ChipPage, SelectRomFollowsTheDeviceAndAnUnknownFamilyLeavesOnlyTheLog)
{
    PutPicture("img_02.jpg");
    bench.add(sim::makeRom(0x28, {1, 2, 3, 4, 5, 6}));
    bench.add(sim::makeRom(0x3B, {1, 2, 3, 4, 5, 6}));
    ConnectToSimulator();
    Click("Button3");

    // Nothing chosen before: no name, no picture, and the box saying so.
    SelectRow(RowOf(0x3B));
    EXPECT_TRUE(Section().isEmpty());
    EXPECT_EQ(wb::CurrentChip, 0);
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(Shown("Panel2"));
    EXPECT_TRUE(Shown("RichEdit9"));
    EXPECT_TRUE(Shown("Label15"));
    EXPECT_TRUE(ShownOf(Names("Button", 4, 12)).isEmpty());
    EXPECT_FALSE(Shown("PageControl1"));

    const int thermometer = RowOf(0x28);
    SelectRow(thermometer);
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), Find<QTableWidget>("StringGrid1")->item(thermometer, 1)->text());
    EXPECT_EQ(wb::CurrentChip, 0x28);
    EXPECT_EQ(Section(), QStringList({Message(203), Message(131)}));
    EXPECT_TRUE(Button("Button4")->isEnabled());
    const int height = Page()->height();

    // After a known chip: its name and picture stay, the page keeps its height, no controls.
    SelectRow(RowOf(0x3B));
    EXPECT_EQ(wb::CurrentChip, 0x28);
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), "DS18B20");
    EXPECT_FALSE(Find<QLabel>("Image1")->pixmap().isNull());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Page()->height(), height);
    EXPECT_TRUE(Section().isEmpty());
    EXPECT_TRUE(ShownOf(Names("Button", 4, 12)).isEmpty());
    EXPECT_TRUE(ShownOf(Names("Edit", 4, 7)).isEmpty());
    EXPECT_FALSE(Shown("PageControl1"));
    EXPECT_TRUE(Find<QLineEdit>("Edit3")->text().startsWith("3B "));
}

TEST_F(ChipPage, MissingPictureBoxOncePerSelection)
{
    Trigger("DS24311");
    Trigger("DS24311");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("The connection diagram cannot be shown\n(the picture file is missing)."));
    EXPECT_TRUE(errors[0].endsWith("\nof the program from file://" + wb::DocumentPath("docs/help.md")));
    EXPECT_TRUE(Find<QLabel>("Image1")->pixmap().isNull());
    EXPECT_EQ(Section(), QStringList({"Chip DS2431 is selected."}));

    PutPicture("img_01.jpg");
    Trigger("DS24311");
    EXPECT_EQ(errors.size(), 2);
    // Shown at half the drawings' size, where their labels can be read; a click opens it whole.
    const QPixmap picture = Find<QLabel>("Image1")->pixmap();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(290, 134));
    QTest::mouseClick(Find<QLabel>("Image1"), Qt::LeftButton);
    auto* full = Form().findChild<QLabel*>("FullPicture");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(full->pixmap().size(), QSize(580, 268));

    Trigger("DS28901"); // img_08.jpg is absent
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(Find<QLabel>("Image1")->pixmap().isNull());
}

TEST_F(ChipPage, TypingOverwritesOneViewAndThePagesStayApart)
{
    Trigger("DS24311");
    const QString page2Before = View(2)->toPlainText();
    const QString view3Before = View(3)->toPlainText();
    const int length = View(1)->toPlainText().size();

    CaretAt(1, 1, 6);
    QTest::keyClicks(View(1), "a5 z");
    EXPECT_EQ(Line(1, 1), "0008: A5 FF FF FF FF FF FF FF   |   " + QString(QChar(0x0490)) + QString(7, QChar(0x044F)));
    // The space stepped over the separator, the z over a digit without writing it.
    EXPECT_EQ(View(1)->textCursor().positionInBlock(), 10);
    QTest::keyClick(View(1), Qt::Key_Down); // the arrows move as usual
    EXPECT_EQ(View(1)->textCursor().blockNumber(), 2);
    QTest::keyClick(View(1), Qt::Key_Backspace);
    QTest::keyClick(View(1), Qt::Key_Return);
    CaretAt(1, 0, 36);
    QTest::keyClicks(View(1), "Hi");
    EXPECT_EQ(Line(1, 0), "0000: 48 49 FF FF FF FF FF FF   |   HI" + QString(6, QChar(0x044F)));
    EXPECT_EQ(View(1)->toPlainText().size(), length);
    EXPECT_EQ(View(1)->blockCount(), 16);
    EXPECT_EQ(View(2)->toPlainText(), page2Before);
    EXPECT_EQ(View(3)->toPlainText(), view3Before);

    Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    CaretAt(2, 0, 6);
    QTest::keyClicks(View(2), "3C");
    EXPECT_TRUE(Line(2, 0).startsWith("0000: 3C FF"));
    EXPECT_TRUE(Line(1, 0).startsWith("0000: 48 49"));
    EXPECT_EQ(View(1)->toPlainText().size(), length);

    // The hex fields: the ROM field steps over its spaces, a byte field wraps at its end,
    // the "Test" field takes nothing.
    auto* rom = Find<QLineEdit>("Edit3");
    rom->setFocus();
    rom->setCursorPosition(0);
    QTest::keyClicks(rom, "12 34x");
    EXPECT_EQ(rom->text(), "12 34 FF FF FF FF FF FF");
    EXPECT_EQ(rom->cursorPosition(), 6);
    auto* ta1 = Find<QLineEdit>("Edit4");
    ta1->setCursorPosition(0);
    QTest::keyClicks(ta1, "7g9"); // the 9 comes at the end: back to the start, unwritten
    EXPECT_EQ(ta1->text(), "70");
    QTest::keyClicks(ta1, "5");
    EXPECT_EQ(ta1->text(), "50");
    auto* test = Find<QLineEdit>("Edit7");
    QTest::keyClicks(test, "12");
    EXPECT_EQ(test->text(), "00");
}

class ChipPageFiles : public ChipPage {
protected:
    QByteArray Read(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString FileLine() { return Find<QLabel>("StaticText1")->text(); }
};

TEST_F(ChipPageFiles, Ds2431RoundTripsThroughHexAndBin)
{
    Trigger("DS24311");
    CaretAt(1, 0, 6);
    QTest::keyClicks(View(1), "C0 FF EE");
    CaretAt(3, 0, 6);
    QTest::keyClicks(View(3), "AA");

    // Save as HEX: the name gets its extension, the file-name line shows it.
    saveAnswer = dir.filePath("dump");
    saveFilter = "*.hex";
    Trigger("Saveas1");
    EXPECT_EQ(saveFilters.back(), "*.bin;;*.hex");
    const QString hexName = dir.filePath("dump.hex");
    EXPECT_EQ(FileLine(), hexName);
    const QList<QByteArray> records = Read("dump.hex").split('\n');
    ASSERT_EQ(records.size(), 18);
    EXPECT_EQ(records[0], ":08000000C0FFEEFFFFFFFFFF50\r");
    EXPECT_EQ(records[16], ":08008000AAFFFFFFFFFFFFFFD5\r");
    EXPECT_EQ(records[17], ":00000001FF");

    // A new selection discards the edits; loading the file brings them back on the active page.
    Trigger("DS24311");
    EXPECT_EQ(Line(1, 0), FreshLine("0000"));
    Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    openAnswer = hexName;
    Trigger("Open1");
    EXPECT_TRUE(Line(2, 0).startsWith("0000: C0 FF EE FF"));
    EXPECT_TRUE(Line(4, 0).startsWith("0080: AA FF"));
    EXPECT_EQ(Line(1, 0), FreshLine("0000"));
    EXPECT_EQ(Section().mid(1), QStringList({Message(23)}));

    // "Save Data to File" asks before writing over the current file, naming it in the interface
    // language; Cancel writes nothing.
    CaretAt(2, 0, 6);
    QTest::keyClicks(View(2), "01");
    confirmAnswer = false;
    Trigger("Save1");
    Trigger("Lang2");
    Trigger("Save1");
    Trigger("Lang1");
    EXPECT_EQ(confirmations, QStringList({"|The current file \"" + hexName + "\" will be overwritten. Continue?",
                                          "|Текущий файл «" + hexName + "» будет перезаписан, продолжить?"}));
    EXPECT_TRUE(Read("dump.hex").startsWith(":08000000C0FF"));
    confirmAnswer = true;
    Trigger("Save1");
    EXPECT_TRUE(Read("dump.hex").startsWith(":0800000001FFEE"));

    // BIN from the first filter entry: 136 bytes, Page 2's views.
    saveAnswer = dir.filePath("dump.hex");
    saveFilter.clear();
    Trigger("Saveas1");
    const QByteArray bin = Read("dump.hex.bin");
    ASSERT_EQ(bin.size(), 136);
    EXPECT_EQ(bin.left(3), QByteArray("\x01\xFF\xEE", 3));
    EXPECT_EQ(static_cast<unsigned char>(bin[128]), 0xAA);
    EXPECT_EQ(FileLine(), dir.filePath("dump.hex.bin"));

    Find<QTabWidget>("PageControl1")->setCurrentIndex(0);
    openAnswer = dir.filePath("dump.hex.bin");
    Trigger("Open1");
    EXPECT_TRUE(Line(1, 0).startsWith("0000: 01 FF EE FF"));
    EXPECT_TRUE(Line(3, 0).startsWith("0080: AA FF"));
    EXPECT_EQ(Log().back(), Message(22));
    EXPECT_EQ(errors.size(), 2); // only the two missing pictures
}

TEST_F(ChipPageFiles, ABadHexFileSaysSoAndLosesNothing)
{
    Trigger("DS24311");
    saveAnswer = dir.filePath("good.bin");
    Trigger("Saveas1");
    ASSERT_EQ(FileLine(), saveAnswer);

    Write("bad.hex", ":08000000112233445566778894\r\n:01000807AA00\r\n:08001000FFFFFFFFFFFFFFFFF0\r\n:00000001FF");
    openAnswer = dir.filePath("bad.hex");
    Trigger("Open1");
    EXPECT_EQ(Log().mid(Log().size() - 2), QStringList({Message(23), Message(20)}));
    EXPECT_EQ(FileLine(), dir.filePath("good.bin"));
    EXPECT_TRUE(Line(1, 0).startsWith("0000: 11 22 33 44 55 66 77 88"));
    EXPECT_EQ(Line(1, 1), FreshLine("0008"));
    EXPECT_TRUE(Form().isVisible());

    // A file that cannot be read: the file layer's error in a box, nothing else changes.
    const int boxes = errors.size();
    openAnswer = dir.filePath("no-such.bin");
    Trigger("Open1");
    EXPECT_EQ(errors.size(), boxes + 1);
    EXPECT_EQ(FileLine(), dir.filePath("good.bin"));
    EXPECT_TRUE(Line(1, 0).startsWith("0000: 11 22"));

    // Cancelled dialogs do nothing.
    const QStringList before = Log();
    openAnswer.clear();
    saveAnswer.clear();
    Trigger("Open1");
    Trigger("Saveas1");
    EXPECT_EQ(Log(), before);
}

TEST_F(ChipPageFiles, NoChipChosenRefusesAfterTheDialog)
{
    openAnswer = dir.filePath("any.hex");
    Trigger("Open1");
    saveAnswer = dir.filePath("any");
    Trigger("Save1"); // no current file: asks for a name
    EXPECT_EQ(Log(), QStringList({Message(3), Message(24), Message(17)}));
    EXPECT_FALSE(QFile::exists(dir.filePath("any.bin")));
    EXPECT_TRUE(FileLine().isEmpty());
}

} // namespace
