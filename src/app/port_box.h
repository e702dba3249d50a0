#pragma once
// ComboBox1: the port names offered for Connect. COM1 to COM10 first, then the serial ports
// the system reports, then the simulator's port while a wirebench-sim runs. The text stays
// editable, so any device path can be typed.
#include <QComboBox>

namespace wb {

class PortBox : public QComboBox {
    Q_OBJECT
public:
    explicit PortBox(QWidget* parent = nullptr);
    // Rebuilds the list, keeping the text as it is.
    void RefreshPorts();
    // Where a simulator started without --link puts its port (nothing where there can be none).
    static QString SimulatorLink();
    // The simulator's port, or an empty string when no simulator is running.
    static QString SimulatorPort();

protected:
    void showPopup() override;
};

} // namespace wb
