#include "vospin/StyleTableRules.h"

#include "tarnel/IdentifierSource.h"

namespace vospin_detail {

Admission admitEntry(IdentifierSource* source, const AString& name, ElementId wanted,
                     bool wantedTaken, ElementId nameHolder) {
  if (name.isEmpty()) return {ErrEmptyName, ElementId()};
  if (wanted.isValid() && wantedTaken) return {ErrDuplicate, wanted};
  if (nameHolder.isValid()) return {ErrNameInUse, nameHolder};
  if (!wanted.isValid()) {
    if (!source) return {ErrFailure, ElementId()};
    return {ErrSuccess, source->next()};
  }
  // Entries share the document's id space with elements: an id the counter has not yet
  // reached would otherwise be handed out again to the next element.
  if (source && wanted.asInt() >= 0 && wanted.asInt() > source->last())
    source->setLast(wanted.asInt());
  return {ErrSuccess, wanted};
}

} // namespace vospin_detail
