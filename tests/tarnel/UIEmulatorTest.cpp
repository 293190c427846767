/*
 * Checks that the emulator records each request to animate something and passes menu bar commands
 * on to a callback. Both tests get the same instance, so each clears it before recording.
 */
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

TEST(UIEmulator, OnlyACommandsMenuBarItemHasItsMenusOpened) {
  UIEmulator* emulator = UIEmulator::getInstance(33366);
  emulator->clear();
  std::vector<unsigned> opened;
  emulator->setMenuOpener([&](unsigned command) { opened.push_back(command); });
  for (UIEmulatorItem::Kind kind : {UIEmulatorItem::MenuBar, UIEmulatorItem::ContextMenu,
                                    UIEmulatorItem::OpenMenu, UIEmulatorItem::PushButton}) {
    UIEmulatorItem item;
    item.kind = kind;
    item.id = 33223;
    EXPECT_TRUE(emulator->animate(item));
  }
  // The opener refers to the local vector, and the emulator outlives this test, so it must be
  // taken out before the vector goes.
  emulator->setMenuOpener({});
  EXPECT_EQ(opened, std::vector<unsigned>{33223});
  EXPECT_EQ(emulator->animated().size(), 4u);
  emulator->clear();
}
