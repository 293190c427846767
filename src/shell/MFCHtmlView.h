/// \file MFCHtmlView.h
/// The window of a schedule shown as a web page (view kind 1): the building module writes
/// the page and answers its address and a stamp that changes with its content; the window
/// asks on every paint, navigates to a new address, reloads the same one when the stamp
/// changed, and only redraws otherwise.
#pragma once

#include "frame/HtmlBrowser.h"
#include "shell/CView.h"

class DBView;

/// The module's page function: fills the address, returns the content's stamp.
using GetScheduleHtmlFn = int (*)(DBView* view, AString* address);

class MFCHtmlView : public CView {
public:
  explicit MFCHtmlView(MFCDoc* doc);
  ~MFCHtmlView() override;

  MFCDoc* getMFCDoc() const;
  /// The canvas of the schedule's view element, the browser control over the window.
  void OnInitialUpdate();
  /// The view draws nothing itself: it asks the module for the page.
  void OnPaint();
  /// A document update invalidates the window, which paints.
  void OnUpdate();
  /// The browser control covers the client area, its client edge pushed outside it.
  void OnSize(int type, int cx, int cy);

  const CHtmlBrowser& browser() const { return m_browser; }
  const AString& getAddress() const { return m_address; }
  int getContentStamp() const { return m_contentStamp; }
  /// The width of the browser control's client edge, pushed outside the client area.
  static constexpr int kClientEdge = 2;

private:
  void display();

  CHtmlBrowser m_browser;
  AString m_address;
  int m_contentStamp = 0;
  /// The first display always navigates, whatever its stamp.
  bool m_shown = false;
};
