/// \file HeightHelper.h
/// The base of the helpers of elements whose two ends are each tied to a chosen element plus
/// an offset; the element base owns it, the element kinds make and use it. The facts of
/// each end come from a table of two records.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"

class ADocument;
class ComboChoiceList;
class Element;
class ParamTable;
class ARuntimeClass;

/// Fills a choice parameter's list, as choice definitions with a function do.
using HeightChoiceFnc = bool (*)(ComboChoiceList* list, ADocument* doc,
                                 const Arr<ElementId>* elements);

/// One end of the element: the first record is the end selected by true.
struct HeightParamInfo {
  ElementId choiceParamId; ///< -1000000: the end has none
  int32_t choiceCaption;
  HeightChoiceFnc choiceFnc;
  ElementId offsetParamId; ///< -1000000: the end has none
  int32_t offsetCaption;
  double defaultOffset;
};

/// The record of one end into the outputs given; Err 11 when the end has no choice
/// parameter (the outputs are written all the same).
Err getHeightParamInfo(const HeightParamInfo* info, bool end, ElementId* choiceId,
                       int* choiceCaption, HeightChoiceFnc* choiceFnc, ElementId* offsetId,
                       int* offsetCaption, double* defaultOffset);

class HeightHelper {
public:
  virtual ~HeightHelper();

  /// The facts of one end, as getHeightParamInfo reads them from the kind's own table.
  virtual Err getInfo(bool end, ElementId* choiceId, int* choiceCaption, HeightChoiceFnc* choiceFnc,
                      ElementId* offsetId, int* offsetCaption, double* defaultOffset) const = 0;

  /// The registrar of an element kind adds the choice and offset definitions of both ends.
  static void addParamDefs(const HeightParamInfo* info, ParamTable* table);
  /// Gives the element the default offsets of both ends.
  void addOffsetParams();
  /// The offset parameter's atom of an element, or of every element of `cls` for id -1;
  /// an end without offset gives a warning and the empty atom.
  static Atom getOffsetAtomStatic(const HeightParamInfo* info, ElementId elementId,
                                  const ARuntimeClass* cls, bool end);
  Atom getOffsetAtom(bool end) const;
  double getOffset(bool end) const;
  void setOffset(bool end, double offset);
  /// Moves the height parameters to the end of `ids`: choice and offset of the first end,
  /// then of the second.
  void listParams(Arr<ElementId>* ids) const;

protected:
  explicit HeightHelper(Element* element) : m_pElement(element) {}
  Element* getElement() { return m_pElement; }
  const Element* getElement() const { return m_pElement; }

private:
  Element* m_pElement;
};
