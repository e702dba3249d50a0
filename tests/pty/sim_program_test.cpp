// wirebench-sim as a program: refusing bad configs, ending cleanly, vanishing on a fault.
#include "pty/sim_process.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(SimProgram, MalformedConfigExitsWithCode2AndWritesNothing)
{
    QTemporaryDir dir;
    const std::string config = dir.filePath("bus.json").toStdString();
    std::ofstream(config) << R"({"devices": [{"type": "DS18B20", "serial": "0102"}]})";
    QProcess sim;
    sim.start(WIREBENCH_SIM_BIN, {"--config", QString::fromStdString(config), "--link", dir.filePath("port")});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 2);
    const QString err = QString::fromUtf8(sim.readAllStandardError());
    EXPECT_TRUE(err.contains("bus.json")) << err.toStdString();
    EXPECT_TRUE(err.contains("devices[0].serial")) << err.toStdString();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path().toStdString()), fs::directory_iterator()), 1);
}

TEST(SimProgram, SigtermEndsItCleanlyAndRemovesTheLink)
{
    ptytest::SimProcess sim;
    ASSERT_TRUE(sim.ready()) << sim.firstLine().toStdString();
    EXPECT_TRUE(sim.firstLine().contains(sim.link())) << sim.firstLine().toStdString();
    sim.process().terminate();
    ASSERT_TRUE(sim.process().waitForFinished(5000));
    EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process().exitCode(), 0);
    EXPECT_FALSE(sim.ready());
}

TEST(SimProgram, VanishingPortFaultClosesThePty)
{
    ptytest::SimProcess sim({"--fault", "vanish=3"});
    ASSERT_TRUE(sim.ready());
    QFile port(sim.link());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    port.write(QByteArray::fromHex("0a0803" "60" "6133"));
    ASSERT_TRUE(sim.process().waitForFinished(5000));
    EXPECT_FALSE(sim.ready());
}

} // namespace
