/// \file HtmlBrowser.h
/// The web browser control an HTML view window embeds: it keeps the address it went to,
/// counts its navigations, reloads and immediate redraws, and has a place in its parent's
/// client area; the page itself is opened in headless chromium when its DOM or a printed
/// page is asked for.
#pragma once

#include "frame/Wnd.h"
#include "tarnel/AString.h"

#include <optional>
#include <string>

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

  /// The DOM of the page shown, as the browser has it once the page loaded: read again
  /// only after a navigation or a reload. Nothing, with `error`, without a page or when
  /// the browser fails or is not installed.
  std::optional<std::string> getDocumentHtml(std::string* error = nullptr);
  /// Prints the page shown on a page of `width` by `height` printer pixels at
  /// `dotsPerInch` into the PNG file `pngPath`; false, with `error`, when it could not.
  bool printPage(const std::string& pngPath, int width, int height, int dotsPerInch,
                 std::string* error);

private:
  AString m_location;
  int m_navigations = 0;
  int m_reloads = 0;
  int m_redraws = 0;
  std::string m_dom;
  /// The loads (navigations and reloads) the DOM above was read after; -1 none.
  int m_domLoads = -1;
};
