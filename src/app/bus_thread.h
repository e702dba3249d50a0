#pragma once
// The window's bus work runs on a thread of its own: the port is opened, used and closed there.
// The window's thread meanwhile keeps running its event loop, so the main window stays painted
// and the progress window is shown and advances on a real display. A job is awaited in a local
// event loop; while it runs an InputGate keeps every user input from the main window, so no
// second operation, timer tick or menu action can start.
#include <QObject>
#include <QThread>

#include <functional>

namespace wb {

class BusThread : public QObject {
    Q_OBJECT
public:
    explicit BusThread(QObject* parent = nullptr);
    // Closes the port on the bus thread, then ends the thread.
    ~BusThread() override;

    // Runs `job` on the bus thread and returns when it is done, the caller's event loop running
    // meanwhile. A second Run while one runs does nothing and returns false.
    bool Run(const std::function<void()>& job);
    bool Busy() const { return busy_; }

private:
    QThread thread_;
    QObject* worker_; // lives on thread_
    bool busy_ = false;
};

// Runs fn on the application's (the window's) thread and waits for it: how the bus thread
// reads and writes widgets. On the window's thread it runs fn at once.
void OnGuiThread(const std::function<void()>& fn);
// Queues fn to run on the window's thread, after what was queued before; at once when already
// there.
void PostToGuiThread(std::function<void()> fn);
bool OnGuiThreadNow();

} // namespace wb
