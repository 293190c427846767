/// \file SketchHelper.h
/// The sketch helper of element kinds that are edited through a sketch, and the owner it
/// names: the element the sketch belongs to. The element base owns and destroys the helper;
/// the kinds that make one answer the questions a move asks of it.
#pragma once

#include "tarnel/Arr.h"

class ControlledConstDocAccess;
class Element;
class MoveHelper;
class Pick;
class SketchOwner;

class SketchHelper {
public:
  virtual ~SketchHelper();

  /// The owner of the sketch (`which` 0: the element the sketch is drawn for), or null; it
  /// stays the helper's.
  virtual SketchOwner* getOwner(int which);

protected:
  SketchHelper() = default;
};

/// The owner of a sketch, bound to its element as a move helper is.
class SketchOwner {
public:
  virtual ~SketchOwner();

  Element* getElement() { return m_pElement; }
  const Element* getElement() const { return m_pElement; }
  /// The helper that decides whether the sketch moves with the picks (its
  /// `shouldSuppressMove`), or null: then the sketch moves. It stays the owner's.
  virtual MoveHelper* getSuppressingHelper();

protected:
  explicit SketchOwner(Element* element) : m_pElement(element) {}

private:
  Element* m_pElement;
};
