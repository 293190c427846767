/// \file ModScope.h
/// The document's current selection, the scope on which modifying commands work, with the
/// temporary elements that the building module shows with it.
#pragma once

#include "canvas/Selection.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

class ADialogBar;
class ADocument;
class Element;

/// Made by the building module for the temporary elements that go with the selection; the
/// scope owns it. The module derives from it.
class TempSelectionHandler {
public:
  virtual ~TempSelectionHandler();
  /// The selection changed (in the view `view`).
  virtual void update(const Arr<Pick*>& picks, ElementId view, bool flag) = 0;
  /// The selection was emptied.
  virtual void clear(const Arr<Pick*>& picks) = 0;
  /// The element is about to be deleted.
  virtual void elementAboutToBeDeleted(ElementId id) = 0;
  /// The selection to highlight, or null.
  virtual const Selection* getSelectionToHilite() const = 0;
};

class ModScope : public Selection {
public:
  /// Fetches the temporary-selection handler from the building module; a module that
  /// offers none (or no factory) leaves the scope without one.
  explicit ModScope(ADocument* doc);
  ~ModScope() override;

  void clearSelected() override;
  void addSelected(Pick* pick, ElementId view) override;
  using Selection::addSelected;
  void setSelected(Pick* pick, ElementId view, bool flag) override;
  using Selection::setSelected;
  void setSelectedPicks(Arr<Pick*>* picks, ElementId view) override;
  bool removeSelected(ElementId elem, ElementId view) override;
  bool removeSelected(Pick* pick, ElementId view) override;
  void xorSelected(const Arr<ElementId>& ids, ElementId view) override;
  /// True only while exactly one whole-element pick of `elem`, an unlocked element, is
  /// held: that element's hidden graphic nodes are shown and offered.
  bool showSecretNodes(ElementId elem) const;
  bool getHandlerFlag() const { return m_handlerFlag; }

  // --- the element option bar that follows the selection ---------------------------------------
  /// Brings the element option bar in line with the selection.
  void updateDialogBars();
  void pushUpdateDialogBars(bool on) { m_updateDialogBars.append(on ? 1 : 0); }
  void popUpdateDialogBars();
  /// The top of the stack; false when it is empty.
  bool getUpdateDialogBars() const {
    return !m_updateDialogBars.isEmpty() && m_updateDialogBars.last() != 0;
  }
  void showElementDialogBars();
  void hideElementDialogBars();
  ADialogBar* getElementDialogBar() const { return m_pDialogBar; }

  /// Refreshes the temporary elements of the selection, with undo recording off.
  void updateTempElements(ElementId view);
  /// Tells the handler that the element goes away.
  void onElementDeletion(ElementId id);
  const Selection* getSelectionToHilite() const;
  TempSelectionHandler* getTempSelectionHandler() const { return m_pHandler.get(); }
  /// Replaces the handler (tests stand in for the building module).
  void setTempSelectionHandlerForTest(TempSelectionHandler* handler) { m_pHandler.reset(handler); }
  ADocument* getADocument() const { return m_pADoc; }

private:
  using DialogBarFunc = ADialogBar* (*)(ADocument* doc, Element* element);
  void updateTempElementsForClear();
  DialogBarFunc computeDialogBar(Element** first) const;
  void setDialogBar(ADialogBar* bar);

  Owner<TempSelectionHandler> m_pHandler;
  ADocument* m_pADoc;
  bool m_handlerFlag = true;
  ADialogBar* m_pDialogBar = nullptr;
  DialogBarFunc m_dialogBarFactory = nullptr;
  Arr<int> m_updateDialogBars; // bools: a vector of bool hands out no references
  bool m_showDialogBars = true;
};
