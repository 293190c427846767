/// \file Docking.h
/// Docking of control bars in a frame: rows of columns along the top, each bar with a
/// width fraction of its row, or floating at a screen point; the frame's layout is the
/// bars' rectangles, computed from their rows.
#pragma once

#include "frame/Wnd.h"

#include <map>
#include <vector>

constexpr unsigned AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr unsigned CBRS_ALIGN_TOP = 0x1000;

/// Where one bar is.
struct DockPlacement {
  bool floating = false;
  unsigned dockBarId = AFX_IDW_DOCKBAR_TOP;
  int row = 0;
  int column = 0;
  float fraction = 1.0f;
  /// The bar's own size.
  int width = 0;
  int height = 0;
  /// The screen point a floating bar's frame stands at.
  int floatX = 0, floatY = 0;
};

/// The docking of one frame. Bars are not owned; a bar is forgotten when it is removed.
class DockSite {
public:
  /// The dock site of a frame, made on first use.
  static DockSite& of(const CWnd* frame);
  /// Forgets every frame's bars (tests start clean).
  static void resetAll();

  void enableDocking(CWnd* bar, unsigned align) { m_allowed[bar] = align; }
  /// The toolkit's docking: in the dock bar at a column of a row, with a width fraction.
  void dockAt(CWnd* bar, unsigned dockBarId, int column, int row, float fraction, int height,
              int width);
  /// The framework's docking along the top: at a point (the row whose top it names, just
  /// after its last column), or, without one, in a new row below the others.
  void dock(CWnd* bar, const int* point, int width, int height);
  /// Floats the bar at the screen point.
  void floatAt(CWnd* bar, int x, int y);
  void remove(CWnd* bar);

  const DockPlacement* placement(const CWnd* bar) const;
  bool isFloating(const CWnd* bar) const;
  /// The bar's row and dock bar; false for a floating or unknown bar.
  bool getDockInfo(const CWnd* bar, int* row, unsigned* dockBarId) const;
  /// The bar's rectangle: docked rows stack from the frame's top, columns from the left;
  /// a floating bar stands at its point.
  CRect windowRect(const CWnd* bar) const;
  void recalcLayout() { ++m_layouts; }
  int layoutCount() const { return m_layouts; }

private:
  std::map<const CWnd*, DockPlacement> m_bars;
  std::map<const CWnd*, unsigned> m_allowed;
  int m_layouts = 0;
};
