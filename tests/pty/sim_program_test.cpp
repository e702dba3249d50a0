// wirebench-sim as a program: refusing bad configs, ending cleanly, and the passive adapter
// read by a standard host tool.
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

TEST(SimProgram, DigitempReadsTheThermometersThroughThePassiveAdapter)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("WIREBENCH_SIM", WIREBENCH_SIM_BIN);
        return env;
    }());
    script.start("bash", {QString(WIREBENCH_TOOLS_DIR) + "/digitemp-demo.sh"});
    ASSERT_TRUE(script.waitForFinished(120000));
    const QString out = QString::fromUtf8(script.readAll());
    EXPECT_EQ(script.exitCode(), 0) << out.toStdString();
    // The demo bus: 23.5 °C, -10.125 °C (parasite powered) and 25.0625 °C, and the DS2423's
    // two input counters.
    EXPECT_TRUE(out.contains("285A3C1E00000129  23.50")) << out.toStdString();
    EXPECT_TRUE(out.contains("225A3C1E00000240  -10.12")) << out.toStdString();
    EXPECT_TRUE(out.contains("105A3C1E00000370  25.06")) << out.toStdString();
    EXPECT_TRUE(out.contains("#0 1200")) << out.toStdString();
    EXPECT_FALSE(out.contains("CRC")) << out.toStdString();
}

} // namespace

namespace {

TEST(SimProgram, OwfsWritesAndReadsTheMemoryChipsThroughThePassiveAdapter)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("WIREBENCH_SIM", WIREBENCH_SIM_BIN);
    script.setProcessEnvironment(env);
    script.start("bash", {QString(WIREBENCH_TOOLS_DIR) + "/owfs-demo.sh"});
    ASSERT_TRUE(script.waitForFinished(180000));
    const QString out = QString::fromUtf8(script.readAll());
    ASSERT_EQ(script.exitCode(), 0) << out.toStdString();
    // owfs checks the CRC16 of every memory chip that sends one; a page that reads back as
    // written passed those checks.
    for (const char* device : {"2D.5A3C1E000008", "23.5A3C1E00000A", "08.5A3C1E00000B", "06.5A3C1E00000C",
                               "0A.5A3C1E00000D", "0C.5A3C1E00000E", "1A.5A3C1E000011", "1D.5A3C1E000012"})
        EXPECT_TRUE(out.contains(QString("%1: page 1 of %1, by ow").arg(device))) << device << "\n" << out.toStdString();
    EXPECT_TRUE(out.contains("14.5A3C1E000009: DS2430A EEPROM, by owfs")) << out.toStdString();
    EXPECT_TRUE(out.contains("counters.A: 1200")) << out.toStdString();
    EXPECT_TRUE(out.contains("temperature: 23.5")) << out.toStdString();
}

} // namespace
