/// \file TestFrameHost.h
/// The journal's host in a test program: the test main window, whose message queue the
/// journal pumps and whose command route runs and enables the commands it plays.
#pragma once

#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "journal/JournalHost.h"
#include "support/TestMainFrame.h"

class TestFrameHost : public JournalHost {
public:
  bool hasMainWindow() const override { return true; }
  void pumpMessages() override { PumpMessages(); }
  bool isCommandEnabled(unsigned id) override {
    return isCommandEnabledOnRoute(testMainFrame(), id);
  }
  void runCommand(unsigned id) override { testMainFrame().OnCommand(id, 0); }
};
