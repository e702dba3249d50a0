#pragma once
// TLBar: the small window that shows how far a long bus operation has come. It cannot be
// closed by the user and repaints itself as the position changes without running the event
// loop, so no click or timer tick can start anything inside a bus operation.
#include <QDialog>

class QProgressBar;

namespace wb {

class TLBar : public QDialog {
    Q_OBJECT
public:
    explicit TLBar(QWidget* parent = nullptr);
    void SetPosition(int percent);
    int Position() const;

protected:
    void closeEvent(QCloseEvent* event) override; // not by the user
    void reject() override;                       // nor by Escape

private:
    QProgressBar* ProgressBar1;
};

// The progress window of the operation in progress, if any.
TLBar* CurrentProgressWindow();

// Installs the progress hooks: each long operation creates its own window and destroys it.
void InstallProgressWindow(QWidget* parent);

} // namespace wb
