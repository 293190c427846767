/// \file HtmlBrowser.h
/// The web browser control an HTML view window embeds, headless: it keeps the address it
/// went to and counts its navigations, reloads and immediate redraws, and has a place in
/// its parent's client area.
#pragma once

#include "frame/Wnd.h"
#include "tarnel/AString.h"

class CHtmlBrowser : public CWnd {
public:
  /// Goes to the address (no flags, no target frame, no headers, no post data).
  void Navigate2(const AString& address) {
    m_location = address;
    ++m_navigations;
  }
  /// Loads the current page again.
  void Refresh() { ++m_reloads; }
  /// Invalidates, erases and repaints the control at once.
  void redrawNow() { ++m_redraws; }

  const AString& GetLocationURL() const { return m_location; }
  int getNavigations() const { return m_navigations; }
  int getReloads() const { return m_reloads; }
  int getRedraws() const { return m_redraws; }

private:
  AString m_location;
  int m_navigations = 0;
  int m_reloads = 0;
  int m_redraws = 0;
};
