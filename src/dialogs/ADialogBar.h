/// \file ADialogBar.h
/// Dialog bars: strips of controls made from a dialog template and docked along the top of
/// the main frame, journaled through their core; and the element option bars that follow
/// the document's selection.
#pragma once

#include "frame/DataExchange.h"
#include "frame/Wnd.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

#include <memory>
#include <vector>

class ADocument;
class CFrameWnd;
class Element;
class MFCDialogCore;
class ModScope;
enum ViewType : int32_t;

/// A bar docks beside the bars already docked in the top row, sharing its width by the
/// bars' own widths; hidden while it floats, it remembers where, and floats there again when
/// shown. Its controls' notifications are journaled; F1 over it asks for help context
/// template id + 0x20000.
class ADialogBar : public CWnd {
public:
  ADialogBar(unsigned templateId, unsigned titleId);
  ~ADialogBar() override;

  /// Creates, docks and registers the bar in `frame` (null: the main window); false when
  /// its window cannot be made.
  bool createBar(CFrameWnd* frame);
  void showBar();
  void hideBar();
  int getDialogId() const { return static_cast<int>(m_templateId); }
  bool updateData(bool saveAndValidate);
  /// Called for every live bar after the document's selection changed; the base does
  /// nothing.
  virtual void notifyChangedModScope() {}
  /// Disables the window, then destroys it.
  void DestroyWindow();

  /// The live bars, in the order they were created.
  static const Arr<ADialogBar*>& dialogBars() { return m_dialogBars; }
  /// The first live bar of the template, or null.
  static ADialogBar* findBar(unsigned templateId);
  MFCDialogCore* journalCore() const { return m_pCore.get(); }

  int getWidthShare() const { return m_widthShare; }
  bool isFloatingWhenHidden() const { return m_floatingWhenHidden; }
  CFrameWnd* getFrame() const { return m_pFrame; }

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  bool OnCmdMsg(unsigned id, int code, void* extra) override;

protected:
  virtual void DoDataExchange(CDataExchange*) {}
  /// A click or notification of one of the bar's controls; the base ignores it.
  virtual void onControl(int id, unsigned code) {}
  ADocument* getADoc() const;
  ViewType getViewType() const;
  ElementId getDBViewId() const;
  LRESULT OnHelpHitTest(WPARAM, LPARAM) { return static_cast<LRESULT>(m_templateId + 0x20000); }

private:
  void fixRadioButtonProblem();

  static Arr<ADialogBar*> m_dialogBars;

  Owner<MFCDialogCore> m_pCore;
  unsigned m_templateId;
  unsigned m_titleId;
  bool m_floatingWhenHidden = false;
  int m_rememberedX = 0;
  int m_rememberedY = 0;
  int m_widthShare = 0;
  CFrameWnd* m_pFrame = nullptr;
  std::vector<std::unique_ptr<CWnd>> m_controls;
};

/// How an element bar follows the selection.
enum ElemBarType : int {
  /// Ignores it; `getBarScope` yields null.
  kNoScope = 0,
  /// Shows the first selected element, cleared when the selection is empty.
  kOneElement = 1,
  /// Takes no action, but `getBarScope` yields the selection.
  kScopeOnly = 2,
};

/// The base of the building modules' option bars of selected elements.
class ElemDialogBar : public ADialogBar {
public:
  ElemDialogBar(unsigned templateId, unsigned titleId, ElemBarType type)
      : ADialogBar(templateId, titleId), m_barType(type) {}
  void notifyChangedModScope() override;
  /// The subclass shows the element's values; the base does nothing.
  virtual void onSelectionChanged(Element* element) {}
  ElemBarType getBarType() const { return m_barType; }

protected:
  virtual void onClearBar() {}
  void setBarType(ElemBarType type) { m_barType = type; }
  /// The active document's selection (null for type 0 or without a document), when
  /// `force` or when the selection allows dialog-bar updates.
  ModScope* getBarScope(bool force) const;

private:
  int getTrueModScopeSize() const;
  ElemBarType m_barType;
};

/// Registers the bars' operations with the selection (once).
void registerDialogBars();
