/// \file Selection.h
/// A set of picks, each naming an element or a part of its graphics, kept sorted by
/// element id and tag path; the base of the document's current selection.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "vospin/Pick.h"

/// The selection owns its picks. Equal picks may be held twice.
class Selection {
public:
  Selection() = default;
  virtual ~Selection();
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  /// Deletes every pick.
  virtual void clearSelected();
  /// A whole-element pick of `elem`, through addSelected(Pick*, view).
  void addSelected(ElementId elem, ElementId view);
  /// Takes the pick and keeps the picks sorted. `view` is the view the selection is made in.
  virtual void addSelected(Pick* pick, ElementId view);

  bool isEmpty() const { return m_picks.isEmpty(); }
  int getSize() const { return m_picks.size(); }
  const Arr<Pick*>& getPicksArr() const { return m_picks; }
  const Pick* getPick(int index) const { return m_picks[index]; }
  bool contains(const Pick& pick) const;
  /// Whether a whole-element pick of the id is held (never for the invalid id).
  bool contains(ElementId id) const;
  /// Appends the ids of the whole-element picks in the selection's order.
  void getSelectedElements(Arr<ElementId>& ids) const;

  /// The picks' order: element id, then the tag path's length, then its entries.
  static bool pickLess(const Pick& a, const Pick& b);

private:
  Arr<Pick*> m_picks;
};
