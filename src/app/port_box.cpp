#include "app/port_box.h"

#include "default_link.h"

#include <QLineEdit>
#include <QSerialPortInfo>
#include <QSignalBlocker>

#include <filesystem>

namespace wb {

PortBox::PortBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    RefreshPorts();
    setCurrentText("COM1");
}

QString PortBox::SimulatorPort()
{
    const auto link = sim::defaultLink();
    std::error_code ec;
    // The link outlives a simulator that was killed; its pty does not.
    if (std::filesystem::exists(link, ec))
        return QString::fromStdString(link.string());
    return {};
}

void PortBox::RefreshPorts()
{
    const QString text = currentText();
    const QSignalBlocker quiet(this); // refreshing the list is not a change of port
    clear();
    for (int n = 1; n <= 10; ++n)
        addItem(QString("COM%1").arg(n));
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (findText(info.systemLocation()) < 0)
            addItem(info.systemLocation());
    if (const QString sim = SimulatorPort(); !sim.isEmpty())
        addItem(sim);
    setCurrentIndex(-1);
    setEditText(text);
}

void PortBox::showPopup()
{
    RefreshPorts();
    QComboBox::showPopup();
}

} // namespace wb
