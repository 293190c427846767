// The splash window: a visible pop-up showing the splash bitmap, painted as soon as it is
// made so that it shows while start-up goes on.

#include "dialogs/SplashScreen.h"

#include "frame/FrameMessages.h"

SplashScreen::SplashScreen() : m_pWindow(std::make_unique<CWnd>()) {
  if (m_pWindow->Create(AString(L"SplashWindow"), AString(L"#444"), nullptr, 0, true)) {
    m_pWindow->ShowWindow(SW_SHOW);
    ++m_paints;
  }
}

SplashScreen::~SplashScreen() {
  if (m_pWindow && m_pWindow->IsWindow()) m_pWindow->DestroyWindow();
}
