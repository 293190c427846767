/*
 * Turns a two-record table into the parameter definitions, default values, atoms and parameter
 * order of an element's two ends. The static functions read the table they are given, while the
 * members ask the virtual getInfo, which each kind answers. The offsets themselves live in the
 * element's parameters, so the helper holds nothing but the element pointer.
 */
#include "model/HeightHelper.h"

#include "model/Element.h"
#include "params/ChoiceList.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/Debug.h"

namespace {
// The id that says an end has no such parameter.
const ElementId kNoParam(-1000000);
} // namespace

Err getHeightParamInfo(const HeightParamInfo* info, bool end, ElementId* choiceId,
                       int* choiceCaption, HeightChoiceFnc* choiceFnc, ElementId* offsetId,
                       int* offsetCaption, double* defaultOffset) {
  // The table must have both records: true reads index 0 and false reads index 1.
  const HeightParamInfo& r = info[end ? 0 : 1];
  if (choiceId) *choiceId = r.choiceParamId;
  if (choiceCaption) *choiceCaption = r.choiceCaption;
  if (choiceFnc) *choiceFnc = r.choiceFnc;
  if (offsetId) *offsetId = r.offsetParamId;
  if (offsetCaption) *offsetCaption = r.offsetCaption;
  if (defaultOffset) *defaultOffset = r.defaultOffset;
  // Success depends on the choice parameter alone. The callers here stop at an error, so an offset
  // listed for an end without a choice is ignored.
  return r.choiceParamId == kNoParam ? ErrNotFound : ErrSuccess;
}

HeightHelper::~HeightHelper() = default;

void HeightHelper::addParamDefs(const HeightParamInfo* info, ParamTable* table) {
  for (bool end : {true, false}) {
    ElementId choice, offset;
    int choiceCaption, offsetCaption;
    HeightChoiceFnc fnc;
    if (getHeightParamInfo(info, end, &choice, &choiceCaption, &fnc, &offset, &offsetCaption,
                           nullptr) != ErrSuccess)
      continue;
    auto* def = new ParamDefComboFunction(choice, choiceCaption);
    def->setChoiceListFnc(fnc);
    table->addParam(def);
    // An end may have a choice and no offset, so the offset is tested separately.
    if (offset != kNoParam) table->addParam(new ParamDefLength(offset, offsetCaption, false, true));
  }
}

void HeightHelper::addOffsetParams() {
  for (bool end : {true, false}) {
    ElementId offset;
    double value = 0.0;
    if (getInfo(end, nullptr, nullptr, nullptr, &offset, nullptr, &value) != ErrSuccess) continue;
    if (offset != kNoParam) m_pElement->addParamDouble(offset, value);
  }
}

Atom HeightHelper::getOffsetAtomStatic(const HeightParamInfo* info, ElementId elementId,
                                       const ARuntimeClass* cls, bool end) {
  ElementId offset;
  if (getHeightParamInfo(info, end, nullptr, nullptr, nullptr, &offset, nullptr, nullptr) ==
          ErrSuccess &&
      offset != kNoParam) {
    // A valid id gives the atom of that one element; otherwise the atom is keyed by the class.
    if (elementId.isValid()) return Atom(AtomType::ElementParam, elementId, offset.asInt());
    return Atom(AtomType::ElementParam, cls, offset.asInt());
  }
  dbgWarn(__LINE__, __FILE__, "requesting an unsupported atom");
  return Atom();
}

Atom HeightHelper::getOffsetAtom(bool end) const {
  ElementId offset;
  if (getInfo(end, nullptr, nullptr, nullptr, &offset, nullptr, nullptr) == ErrSuccess &&
      offset != kNoParam)
    return Atom(AtomType::ElementParam, m_pElement->id(), offset.asInt());
  dbgWarn(__LINE__, __FILE__, "requesting an unsupported atom");
  return Atom();
}

double HeightHelper::getOffset(bool end) const {
  ElementId offset;
  // An end without offset parameter has no offset, rather than the -1 of a missing value.
  if (getInfo(end, nullptr, nullptr, nullptr, &offset, nullptr, nullptr) != ErrSuccess ||
      offset == kNoParam)
    return 0.0;
  double value = 0.0;
  const_cast<Element*>(m_pElement)->getParamDouble(offset, &value);
  return value;
}

// Setting the offset of an end that has none is silently ignored.
void HeightHelper::setOffset(bool end, double value) {
  ElementId offset;
  if (getInfo(end, nullptr, nullptr, nullptr, &offset, nullptr, nullptr) != ErrSuccess ||
      offset == kNoParam)
    return;
  m_pElement->setParamDouble(offset, value);
}

void HeightHelper::listParams(Arr<ElementId>* ids) const {
  for (bool end : {true, false}) {
    ElementId choice, offset;
    if (getInfo(end, &choice, nullptr, nullptr, &offset, nullptr, nullptr) != ErrSuccess) continue;
    for (ElementId id : {choice, offset}) {
      if (id == kNoParam) continue;
      // An id that is already last would be removed and appended to the same place, so it is left
      // alone.
      if (!ids->isEmpty() && (*ids)[ids->size() - 1] == id) continue;
      int at = ids->find(id);
      // Removing before appending keeps an id from being listed twice. With A, C, B and a first
      // end of choice C and offset O, the list becomes A, B, C, O. If the second end shares C and
      // has offset P, C moves again and the result is A, B, O, C, P.
      if (at >= 0) ids->removeAt(at);
      ids->append(id);
    }
  }
}
