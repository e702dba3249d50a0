#pragma once
// Starts wirebench-sim as a child process on a private link path and stops it again.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>

namespace ptytest {

class SimProcess {
public:
    explicit SimProcess(QStringList extraArgs = {}, const QString& config = WIREBENCH_DEMO_BUS)
    {
        link_ = dir_.filePath("port");
        QStringList args{"--link", link_, "--config", config, "--state", dir_.filePath("bus.state.json")};
        args += extraArgs;
        process_.setProgram(WIREBENCH_SIM_BIN);
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        // The link appears once the pty is ready and the first line is printed.
        process_.waitForReadyRead(10000);
        firstLine_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~SimProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000))
                process_.kill();
        }
    }
    bool ready() const { return std::filesystem::exists(link_.toStdString()); }
    QString link() const { return link_; }
    QString firstLine() const { return firstLine_; }
    QString dir() const { return dir_.path(); }
    QProcess& process() { return process_; }

private:
    QTemporaryDir dir_;
    QString link_;
    QString firstLine_;
    QProcess process_;
};

} // namespace ptytest
