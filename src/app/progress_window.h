#pragma once
// TLBar: the small window that shows how far a long bus operation has come, with a Cancel
// button that asks the operation to stop at its next safe point (between two exchanges, with
// the closing reset). The user cannot close it otherwise; Escape is Cancel.
//
// One window serves a whole click: the first progress request of a job creates it, it is
// shown (modal) once the job has run a moment, so a short operation does not flash one, and it
// stays, advancing, until the job ends. The bus thread's requests reach it queued.
#include <QDialog>

class QProgressBar;
class QPushButton;

namespace wb {

class TLBar : public QDialog {
    Q_OBJECT
public:
    explicit TLBar(QWidget* parent = nullptr);
    void SetPosition(int percent);
    int Position() const;
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void closeEvent(QCloseEvent* event) override; // not by the user
    void reject() override;                       // Escape: Cancel

private:
    void Cancel();

    QProgressBar* ProgressBar1;
    QPushButton* cancel_;
};

// The progress window of the job in progress, if any.
TLBar* CurrentProgressWindow();

// Installs the progress hooks, which may be called from the bus thread.
void InstallProgressWindow(QWidget* parent);
// After a job: its window goes.
void EndProgressWindow();

// How long a job runs before its progress window shows.
inline constexpr int kProgressShowDelayMs = 250;

} // namespace wb
