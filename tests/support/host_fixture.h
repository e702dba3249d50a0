#pragma once
// The program's layers below the window with the window's hooks replaced by recordings: the
// log lines, the progress window's life, and Disconnect (which closes the port and logs 5, as
// the window's does).
#include "link/link_trace.h"
#include "link/portfunctions.h"
#include "model/messages.h"
#include "model/ui_hooks.h"
#include "support/sim_bench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wbtest {

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        wb::ResetMessages();
        wb::ResetUiHooks();
        wb::SetLogSink([this](const std::string& line) { log.push_back(line); });
        wb::SetDisconnectHook([this] {
            ++disconnects;
            wb::ClosePort();
            wb::SendMsg(5);
        });
        wb::SetProgressHooks({[this] { progress.push_back(-1); }, [this](int p) { progress.push_back(p); },
                              [this] { progress.push_back(-2); }});
        wb::SetLinkTrace(&trace);
    }
    void TearDown() override
    {
        wb::SetLinkTrace(nullptr);
        wb::ResetUiHooks();
        wb::ResetMessages();
    }
    // Opens the simulated port and forgets what that logged and traced.
    void Connect()
    {
        wb::OpenPort(kSimPort);
        ASSERT_TRUE(wb::PortIsOpen());
        log.clear();
        trace.clear();
    }

    SimBench bench;
    std::vector<std::string> log;
    std::vector<int> progress; // -1 opened, -2 closed, else a position
    int disconnects = 0;
    wb::LinkTrace trace;
};

} // namespace wbtest
