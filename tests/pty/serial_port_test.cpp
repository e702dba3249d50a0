// wirebench-sim serves the gateway on a real pseudo-terminal that QSerialPort opens like any
// serial port, exclusively.
#include "pty/sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>

#include <gtest/gtest.h>

namespace {

QByteArray exchange(QSerialPort& port, const QByteArray& packets, int expectReplies)
{
    port.write(packets);
    port.waitForBytesWritten(1000);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < expectReplies && t.elapsed() < 3000) {
        if (port.waitForReadyRead(100))
            got += port.readAll();
    }
    return got;
}

bool openGateway(QSerialPort& port, const QString& name)
{
    port.setPortName(name);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.setBaudRate(QSerialPort::Baud115200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::TwoStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

TEST(SimulatorPort, AnswersGatewayPacketsThroughQSerialPort)
{
    ptytest::SimProcess sim;
    ASSERT_TRUE(sim.ready()) << sim.firstLine().toStdString();
    QSerialPort port;
    ASSERT_TRUE(openGateway(port, sim.link())) << port.errorString().toStdString();

    // Configure (no answer), reset, Read ROM, eight byte reads: eight replies, a valid ROM code.
    QByteArray packets = QByteArray::fromHex("0a0803" "60" "6133");
    for (int i = 0; i < 8; ++i)
        packets += char(0x62);
    const QByteArray rom = exchange(port, packets, 8);
    ASSERT_EQ(rom.size(), 8);
    // Bit reads answer 0Fh or FFh only.
    const QByteArray bits = exchange(port, QByteArray::fromHex("60" "61f0" "64" "64"), 2);
    ASSERT_EQ(bits.size(), 2);
    for (char b : bits)
        EXPECT_TRUE(static_cast<unsigned char>(b) == 0x0F || static_cast<unsigned char>(b) == 0xFF);
    // Every device differs from the others somewhere, so the first id/complement pair of a busy
    // bus is never two ones.
    EXPECT_FALSE(bits[0] == char(0xFF) && bits[1] == char(0xFF));
}

TEST(SimulatorPort, SecondOpenOfTheSamePortIsRefused)
{
    ptytest::SimProcess sim;
    ASSERT_TRUE(sim.ready()) << sim.firstLine().toStdString();
    QSerialPort first, second;
    ASSERT_TRUE(openGateway(first, sim.link())) << first.errorString().toStdString();
    EXPECT_FALSE(openGateway(second, sim.link()));
    first.close();
    EXPECT_TRUE(openGateway(second, sim.link())) << second.errorString().toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
