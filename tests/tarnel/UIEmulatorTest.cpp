#include "tarnel/UIEmulator.h"

#include <gtest/gtest.h>

TEST(UIEmulator, RecordsWhatItIsAskedToShowAndMakesNoInput) {
  UIEmulator* emulator = UIEmulator::getInstance(33366);
  emulator->clear();
  EXPECT_EQ(emulator->pauseCommand(), 33366);
  EXPECT_TRUE(emulator->animate(AString("menu 33037")));
  EXPECT_EQ(emulator->animated(), (std::vector<AString>{AString("menu 33037")}));
  EXPECT_FALSE(emulator->isOwnInput(0));
  EXPECT_EQ(UIEmulator::getInstance(33366), emulator);
}
