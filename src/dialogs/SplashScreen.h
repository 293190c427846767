/// \file SplashScreen.h
/// The start-up splash window: bitmap 444, shown at once for its display time, destroyed
/// with its owner if it is still there.
#pragma once

#include "frame/Wnd.h"
#include <memory>

class SplashScreen {
public:
  static constexpr unsigned kBitmap = 444;
  static constexpr int kDisplayMilliseconds = 2500;
  SplashScreen();
  ~SplashScreen();
  SplashScreen(const SplashScreen&) = delete;
  SplashScreen& operator=(const SplashScreen&) = delete;
  /// The splash window while it exists.
  CWnd* window() const { return m_pWindow.get(); }
  /// How many times it was painted.
  int paintCount() const { return m_paints; }

private:
  std::unique_ptr<CWnd> m_pWindow;
  int m_paints = 0;
};
