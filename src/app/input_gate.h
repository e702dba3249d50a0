#pragma once
// While an operation runs, the main window takes no input: clicks, keys, the wheel, shortcuts
// and its close button are held back, so nothing can start a second operation. Other windows
// (the progress window with its Cancel, a question the operation asks) and widgets allowed by
// name still take theirs. The window stays painted: only input is filtered.
#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace wb {

class InputGate : public QObject {
    Q_OBJECT
public:
    // Filters the application's input for `guarded`'s window from now until destroyed.
    explicit InputGate(QWidget* guarded, std::vector<QWidget*> allowed = {});
    ~InputGate() override;

    // True when a close of the main window was held back.
    bool CloseHeldBack() const { return closeHeldBack_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Allowed(QWidget* widget) const;

    QPointer<QWidget> guarded_;
    std::vector<QPointer<QWidget>> allowed_;
    bool closeHeldBack_ = false;
};

} // namespace wb
