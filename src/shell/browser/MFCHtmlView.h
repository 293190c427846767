/// \file MFCHtmlView.h
/// The window of a schedule shown as a web page (view kind 1): the building module writes
/// the page and answers its address and a stamp that changes with its content; the window
/// asks on every paint, navigates to a new address, reloads the same one when the stamp
/// changed, and only redraws otherwise.
#pragma once

#include "frame/CmdTarget.h"
#include "frame/HtmlBrowser.h"
#include "shell/view/CView.h"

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
  void onDocumentUpdate(CView* sender, long hint) override;
  /// The browser control covers the client area, its client edge pushed outside it.
  void OnSize(int type, int cx, int cy);

  const CHtmlBrowser& browser() const { return m_browser; }
  CHtmlBrowser& browser() { return m_browser; }
  /// The window as a frame's command route takes it: Print (57607, after the print
  /// dialog), Print Direct (57608) and Print Preview (57609) print the page through the
  /// browser control.
  CCmdTarget* getCommandRoute() override { return &m_commands; }
  /// Prints the page shown as the next page file of the headless printer; its path, or
  /// empty after the user was told why nothing was printed.
  AString onFilePrint();
  /// Print Preview (57609): the page as the browser prints it, shown in the preview,
  /// whose Print runs Print (57607); Close leaves it.
  void onFilePrintPreview();
  const AString& getAddress() const { return m_address; }
  int getContentStamp() const { return m_contentStamp; }
  /// The width of the browser control's client edge, pushed outside the client area.
  static constexpr int kClientEdge = 2;

private:
  void display();

  CHtmlBrowser m_browser;
  CCmdTarget m_commands;
  AString m_address;
  int m_contentStamp = 0;
  /// The first display always navigates, whatever its stamp.
  bool m_shown = false;
};
