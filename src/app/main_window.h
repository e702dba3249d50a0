#pragma once
// TForm1: the main window. The top panel controls the connection (Connect, Disconnect, the
// port box, Scan 1-Wire Bus) and shows the device list; the chip page below it (ChipPage) shows
// the chosen chip type's controls, hex views and the log; the file-name line is under it.
// Every control carries its component name as its object name, so tests and tools find it.
#include "recipes/dispatch.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace wb {

class ChipPage;
struct FileOutcome;
class HexLineEdit;
class PortBox;
class TAboutBox;

class TForm1 : public QMainWindow, public RecipePage {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void Connect();
    void Disconnect();
    void ApplyLanguage();
    void EnableChipButtons();
    void DisableChipButtons();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ComboBox1Change();
    void Select1Click();
    // The chip-selection sequence: clear the log, SelectChip, PrepareAreas, LayoutChipPage.
    // Each ChipSelect menu item runs it with its chip's family code.
    void ChipSelectClick(std::uint8_t code);
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void Exit1Click();
    void About1Click();
    void Lang1Click();
    void Lang2Click();
    void SaveLogas1Click();
    // Button4Click to Button12Click: the button's recipe for the chip type in use.
    void OperationButtonClick(int button);
    // The thermometer polling tick.
    void Timer1Timer();

    // RecipePage: what the operation recipes read from and write to the window.
    HexViews& Views() override;
    std::string FieldText(int edit) const override;
    void SetFieldText(int edit, const std::string& text) override;
    bool Checked(int checkBox) const override;
    bool ConfirmLock() override;
    void SetPolling(bool on) override;
    void ShowTemperature(float celsius) override;

    TAboutBox* AboutBox() const { return AboutBox_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTopPanel();
    void BuildChipPage();
    void BuildMenus();
    void RenderDeviceList(bool afterSearch);
    void FileDone(const std::string& fileName, const FileOutcome& outcome);
    QAction* AddAction(QMenu* menu, const char* objectName, const QString& text);

    QFrame* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    PortBox* ComboBox1;
    QLineEdit* Edit1;
    QLabel* Image1;
    QLabel* Label1;
    QLineEdit* Edit2;
    QLabel* Label2;
    HexLineEdit* Edit3;
    QTableWidget* StringGrid1;
    QMenu* PopupMenu1;

    ChipPage* Panel2;
    QFrame* Panel3;
    QLabel* StaticText1;

    QTimer Timer1;
    TAboutBox* AboutBox_;
    bool exiting_ = false; // File, Exit is closing the window
};

} // namespace wb
