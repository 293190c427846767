// The settable machine of the headless framework.

#include "frame/Environment.h"

#include <chrono>
#include <set>

namespace {
// These starting values are repeated in reset(), so a changed default must be changed in both
// places.
int s_width = 1600;
int s_height = 1200;
std::set<unsigned>& keysDown() {
  static std::set<unsigned> keys;
  return keys;
}
// Negative means the real clock; 0 is a valid fixed time, the epoch itself.
int64_t s_fixedTime = -1;
int s_cursorX = 0;
int s_cursorY = 0;
} // namespace

void FrameEnvironment::setCursorPos(int x, int y) {
  s_cursorX = x;
  s_cursorY = y;
}
int FrameEnvironment::cursorX() { return s_cursorX; }
int FrameEnvironment::cursorY() { return s_cursorY; }

int FrameEnvironment::screenWidth() { return s_width; }
int FrameEnvironment::screenHeight() { return s_height; }
void FrameEnvironment::setScreenSize(int width, int height) {
  s_width = width;
  s_height = height;
}

bool FrameEnvironment::isKeyDown(unsigned key) { return keysDown().count(key) != 0; }
void FrameEnvironment::setKeyDown(unsigned key, bool down) {
  // Held keys form a set, so pressing a key twice still needs just one release, and releasing a
  // key that is not held does nothing.
  if (down)
    keysDown().insert(key);
  else
    keysDown().erase(key);
}
void FrameEnvironment::releaseAllKeys() { keysDown().clear(); }

int64_t FrameEnvironment::currentTime() {
  if (s_fixedTime >= 0) return s_fixedTime;
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
void FrameEnvironment::setCurrentTime(int64_t seconds) { s_fixedTime = seconds; }

// A setting added to this class needs a line here too, or its value carries over past a reset.
void FrameEnvironment::reset() {
  s_width = 1600;
  s_height = 1200;
  releaseAllKeys();
  s_fixedTime = -1;
  s_cursorX = 0;
  s_cursorY = 0;
}
