/// \file GhostElement.h
/// A placeholder for an element of the other copy of a merge, held in this document's
/// element table: it draws the foreign element's graphics translated into this document.
#pragma once

#include "model/Element.h"
#include "tarnel/QelMap.h"

class ADocumentMerge;
class EpisodeId;
class GRep;

/// A ghost has no parents and regenerates as one unit by copying the foreign graphics and
/// geometry table again. It knows its merge only through its document while the merge
/// runs: outside one (a ghost read from a file, or left after the merge object went) it is
/// invisible, draws nothing and its refresh does nothing.
class GhostElement : public Element {
  DECLARE_SERIAL(GhostElement)
public:
  /// For reading: no document, both ids invalid.
  GhostElement() = default;
  GhostElement(ADocument* holder, ElementId foreignId, ElementId pairedId);

  bool isPaired() const { return m_pairedId.isValid(); }
  ElementId pairedId() const { return m_pairedId; }
  ElementId foreignId() const { return m_foreignId; }

  /// The foreign element in the other document, or null.
  Element* getForeignElement() const;
  /// Copies the foreign graphics and geometry table again.
  void refresh();

  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* ids) override;
  void tweakGReps(const DBView* view, const qel::Set<ElementId>& ids) override;
  bool maybeVisible(const DBView* view) const override;
  void move(const double* const vector, Arr<Atom>* atoms) override;
  bool isAtomic() const override { return true; }
  Err regenAtomic() override;
  void getParentsAtomic(Arr<Atom>* parents) override;

protected:
  /// The running merge of the holding document; null outside one.
  ADocumentMerge* merge() const;
  /// The correspondence's map from the other document's ids into the holder's.
  const qel::Map<ElementId, ElementId>* getMapIntoThisDoc() const;
  const qel::Map<EpisodeId, EpisodeId>* getEpisodeMapIntoThisDoc() const;

private:
  /// The other document of the running merge, or null.
  ADocument* otherDocument() const;

  ADocument* m_pADoc = nullptr;
  ElementId m_foreignId;
  ElementId m_pairedId;
};

/// Translates graphics copied from `from` into `to`: identifiers through `map` (the
/// element id a GRep carries too), and every pointer to `from` made one to `to`.
void remapGhostGRep(GRep* grep, const qel::Map<ElementId, ElementId>& map, ADocument* from,
                    ADocument* to);
/// The same pointer redirection for any object walked by its data dictionary.
void redirectDocumentPointers(AObject& object, ADocument* from, ADocument* to);
