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

  /// A whole-element pick of `elem`, through setSelected(Pick*, view, true).
  void setSelected(ElementId elem, ElementId view);
  /// Clears, then takes the pick (the flag is the document selection's).
  virtual void setSelected(Pick* pick, ElementId view, bool flag);
  /// Clears, then takes every pick of the array (the array stays the caller's). Given the
  /// selection's own picks, it keeps them.
  virtual void setSelectedPicks(Arr<Pick*>* picks, ElementId view);
  /// Removes and deletes the first whole-element pick of `elem`; false when there is none.
  virtual bool removeSelected(ElementId elem, ElementId view);
  /// Removes and deletes the first held pick equal to `pick` (which stays the caller's).
  virtual bool removeSelected(Pick* pick, ElementId view);
  /// For each id in order: removes its whole-element pick, or adds one when there is none.
  virtual void xorSelected(const Arr<ElementId>& ids, ElementId view);

  bool isEmpty() const { return m_picks.isEmpty(); }
  int getSize() const { return m_picks.size(); }
  const Arr<Pick*>& getPicksArr() const { return m_picks; }
  const Pick* getPick(int index) const { return m_picks[index]; }
  bool contains(const Pick& pick) const;
  /// Whether a whole-element pick of the id is held (never for the invalid id).
  bool contains(ElementId id) const;
  /// Appends the ids of the whole-element picks in the selection's order.
  void getSelectedElements(Arr<ElementId>& ids) const;

  /// The same picks, position by position.
  bool isEqual(const Selection& other) const;
  /// Inserts the element of every pick, whole or partial.
  void getAllPickedElements(qel::Set<ElementId>* ids) const;
  void getAllElemIds(qel::Set<ElementId>& ids) const { getAllPickedElements(&ids); }
  /// Appends the held picks of the element (still the selection's).
  void getPicksForElement(ElementId id, Arr<Pick*>* out) const;
  /// Inserts the elements of the picks held by only one of the two selections.
  void getChangedElemIds(const Selection& other, qel::Set<ElementId>& out) const;
  /// Clears, then holds copies of the other's picks in its order.
  void synchronize(const Selection& other);

  /// The picks' order: element id, then the tag path's length, then its entries.
  static bool pickLess(const Pick& a, const Pick& b);

private:
  Arr<Pick*> m_picks;
};
