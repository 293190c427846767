#include "tarnel/UIEmulator.h"

UIEmulator* UIEmulator::getInstance(int pauseCommand) {
  static UIEmulator emulator;
  emulator.m_pauseCommand = pauseCommand;
  return &emulator;
}

bool UIEmulator::animate(const AString& item) {
  m_animated.push_back(item);
  return true;
}
