// wirebench-sim's control socket and real timing seen from outside: a device attached through
// the socket answers on the pty until it is detached, replies come no sooner than the wire
// allows, and the statistics give that wire floor.
#include "pty/sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A client of the control socket: one line out, one line back.
class Control {
public:
    explicit Control(const QString& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()) + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Control()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    QString ask(const QByteArray& line)
    {
        const QByteArray out = line + "\n";
        if (::write(fd_, out.constData(), static_cast<std::size_t>(out.size())) != out.size())
            return "write failed";
        std::string reply;
        char c = 0;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(fd_, &c, 1) == 1 && c != '\n')
            reply += c;
        return QString::fromStdString(reply);
    }

private:
    int fd_ = -1;
};

// Reset, Read ROM and eight byte reads, written at once; the eight replies and how long they took.
QByteArray readRom(QSerialPort& port, qint64* elapsedNs = nullptr)
{
    QByteArray packets = QByteArray::fromHex("60" "6133");
    packets += QByteArray(8, char(0x62));
    QElapsedTimer t;
    t.start();
    port.write(packets);
    port.waitForBytesWritten(1000);
    QByteArray got;
    while (got.size() < 8 && t.elapsed() < 3000)
        if (port.waitForReadyRead(50))
            got += port.readAll();
    if (elapsedNs)
        *elapsedNs = t.nsecsElapsed();
    return got;
}

TEST(ControlSocket, AttachedDeviceAnswersUntilDetachedAndStatsGiveTheWireFloor)
{
    QTemporaryDir dir;
    const QString config = dir.filePath("empty.json");
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"devices": []})");
    }
    const QString socket = dir.filePath("control");
    ptytest::SimProcess sim({"--control", socket}, config);
    ASSERT_TRUE(sim.ready()) << sim.firstLine().toStdString();

    Control control(socket);
    ASSERT_TRUE(control.connected());
    QSerialPort port;
    port.setPortName(sim.link());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    port.setBaudRate(QSerialPort::Baud115200);
    port.setStopBits(QSerialPort::TwoStop);

    EXPECT_EQ(readRom(port), QByteArray(8, char(0xFF))) << "an empty bus";
    EXPECT_EQ(control.ask(R"(attach {"type": "DS2431", "serial": "01 02 03 04 05 06"})"),
              "ok attached 2D 01 02 03 04 05 06 57 DS2431");
    EXPECT_EQ(control.ask("reset-stats"), "ok");
    qint64 elapsedNs = 0;
    EXPECT_EQ(readRom(port, &elapsedNs), QByteArray::fromHex("2d01020304050657"));
    // Three characters in (the reset starts after the first), the reset, nine bytes of eight
    // 65 us slots, the last reply out: 11 bits at 115200 baud each character.
    const qint64 character = 11LL * 1'000'000'000 / 115200;
    const qint64 floorNs = 2 * character + 960'000 + 9 * 8 * 65'000;
    EXPECT_EQ(control.ask("stats"),
              QString("ok timing=real wire_floor_us=%1.%2 bytes_in=11 bytes_out=8 overruns=0")
                  .arg(floorNs / 1000)
                  .arg(floorNs % 1000, 3, 10, QChar('0')));
    EXPECT_GE(elapsedNs, floorNs) << "a reply left before the work that made it was done";
    EXPECT_EQ(control.ask("detach 2D 01 02 03 04 05 06"), "ok detached 2D 01 02 03 04 05 06 57 DS2431");
    EXPECT_EQ(readRom(port), QByteArray(8, char(0xFF)));
}

} // namespace
