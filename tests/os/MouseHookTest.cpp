/*
 * Checks that mouse events all pass with no hook, none pass once it is installed without a filter,
 * and with a filter only those whose extra value it accepts: 0xE1, not 0.
 */
#include "os/MouseHook.h"

#include <gtest/gtest.h>

TEST(MouseHook, WhileInstalledOnlyWhatTheFilterLetsThroughPasses) {
  EXPECT_FALSE(os::MouseHook::isInstalled());
  EXPECT_TRUE(os::MouseHook::passes());
  EXPECT_TRUE(os::MouseHook::install());
  EXPECT_FALSE(os::MouseHook::passes());
  EXPECT_TRUE(os::MouseHook::install([](uintptr_t extra) { return extra == 0xE1; }));
  EXPECT_TRUE(os::MouseHook::passes(0xE1));
  EXPECT_FALSE(os::MouseHook::passes(0));
  os::MouseHook::remove();
  EXPECT_TRUE(os::MouseHook::passes(0));
  EXPECT_FALSE(os::MouseHook::isInstalled());
}
