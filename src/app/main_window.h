#pragma once
// TForm1: the main window. The top panel controls the connection (Connect, Disconnect, the
// port box, Scan 1-Wire Bus) and shows the device list; the chip page below it (ChipPage) shows
// the chosen chip type's controls, hex views and the log; the file-name line is under it.
// Every control carries its component name as its object name, so tests and tools find it.
#include "recipes/dispatch.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace wb {

class BusThread;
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
    // Closes the port (on the bus thread), resets the connection's buttons, logs 5.
    void Disconnect();
    void ApplyLanguage();
    void EnableChipButtons();
    void DisableChipButtons();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // A committed change of port (a choice from the list, or Enter on a name that differs from
    // the open port): the open connection is closed. Typing alone changes nothing.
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
    void ClearLog1Click();
    // Button4Click to Button12Click: the button's recipe for the chip type in use.
    void OperationButtonClick(int button);
    // The thermometer polling tick.
    void Timer1Timer();
    // True while a bus operation runs (on the bus thread).
    bool OperationBusy() const;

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
    // Runs bus work on the bus thread, the window painted and gated meanwhile (only `allowed`
    // widgets and other windows take input); false when another job runs.
    bool RunJob(const std::function<void()>& job, std::vector<QWidget*> allowed = {});
    // The questions before a button's recipe runs: a device of another family, a whole memory
    // written. False when the user said No.
    bool ConfirmBeforeRecipe(int button);
    // The buttons of a closed connection, without the log line.
    void ShowDisconnected();
    void AppendLogLine(const QString& line);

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
    BusThread* bus_;
    QString openPort_;          // the port text of the open connection
    bool exiting_ = false;      // File, Exit is closing the window
    bool tickRunning_ = false;  // a polling tick is the job in progress
    bool stopAfterTick_ = false; // Stop Cyclic Polling was pressed during a tick
    bool closeAfterJob_ = false; // the window was closed while a job ran
};

} // namespace wb
