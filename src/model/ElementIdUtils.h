/// \file ElementIdUtils.h
/// Free functions on sets of element ids and on the ids an element's stored fields hold:
/// bringing elements into line, collecting and rewriting ids, and developer dumps.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

class ADocument;
class ADumpContext;
class ControlledDocAccess;
class Element;
struct FaceHist;

/// Element::makeConsistent on each element of the set (ascending) or the array (in order);
/// ids without an element are skipped. The first result other than 0 stops and is returned.
Err makeElementsConsistent(ADocument* doc, const qel::Set<ElementId>& ids);
Err makeElementsConsistent(ADocument* doc, const Arr<ElementId>& ids);

/// Every id an element's stored fields hold, its own and invalid ones (-1) included.
void collectElementIds(const Element& element, qel::Set<ElementId>* out);
/// Rewrites in place every stored id that is a key of `map` and maps to another id; the
/// rest stay. Returns the number of fields changed. Undo is the caller's business.
int remapElementIds(Element* element, const qel::Map<ElementId, ElementId>& map);

/// "id = <id> <class name>" and a line feed.
void dumpElement(ADumpContext& ctx, const Element* element);
/// One line per id, ascending, two blanks further in; an id without an element reads
/// "id = <id> NULL ELEMENT".
void dumpElementIdSet(ADumpContext& ctx, const ControlledDocAccess& access,
                      const qel::Set<ElementId>& ids);
/// The same per pair in key order: the key's line, then "second: " and the value's line.
void dumpElementIdMap(ADumpContext& ctx, const ControlledDocAccess& access,
                      const qel::Map<ElementId, ElementId>& map);

/// The history of the face that geometry-table entry `geometryId` of `element` holds,
/// from the geometry step that made it. 1 when the id is outside the table, the entry holds
/// no face, or its step is unknown; otherwise the step's answer.
Err getFaceHistForId(const Element* element, int geometryId, FaceHist* out);
