/// \file DebugDumps.h
/// Developer dumps of containers and elements in a fixed text layout, for inspecting a
/// running program. Nothing in the program calls them.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

#include <string>

class ADocument;
class ADumpContext;
class AObject;
class Element;

/// Where the debug print goes; standard error by default. Null puts the default back.
using DebugPrintSink = void (*)(const std::string& text);
DebugPrintSink setDebugPrintSink(DebugPrintSink sink);

/// "Size=%d", then " [%d]%d" per entry, then a newline, through the debug print.
void dumpIntArr(const int* values, int size);
void dumpIntArr(const Arr<int>& values);
void dumpIntArr(const Arr<ElementId>& values);
/// The same with " [%d]%g" per entry.
void dumpDoubleArr(const Arr<double>& values);
void dumpFloatArr(const Arr<float>& values);
/// "Size=%d", then " [%d]%d" per id in ascending order, then a newline.
void dumpIdSet(const qel::Set<ElementId>& ids);
/// "Size = %d\n", then " [%d] %d <-> %d\n" per entry.
void dumpIdMap(const qel::Map<ElementId, ElementId>& map);
/// As dumpIdMap, with " (%s)" and the class of the key's element before each entry's line.
void dumpIdMapWithClasses(const ADocument* doc, const qel::Map<ElementId, ElementId>& map);
/// To both standard dump contexts: "Size = %d\n", then "  [%d] %d (%s)\n" per id with its
/// element's class, or "NULL" for an id without element.
void dumpElementSet(const ADocument* doc, const qel::Set<ElementId>& ids);
/// The element's own dump to both standard dump contexts.
void dumpElement(const Element* element, bool full);
/// dumpElement, or "Element not found!\n" through the debug print.
void dumpElementById(const ADocument* doc, ElementId id, bool full);
/// The element's total and partial parents, to both standard dump contexts.
void dumpElementParents(const ADocument* doc, ElementId id);

/// Appends to the file (created when missing) "\n####### dump started at " with the local
/// time in the C library's ctime form, the object's dump and a newline. False when the file
/// cannot be opened for appending.
bool dumpObjectToFile(const AObject& object, const char* fileName);
/// Sets the context's depth to the level (0 when negative), then writes "\n####### dump
/// started at %s, verbosity level: %d \n" with the ctime text and the depth, the object's
/// dump and a newline.
void dumpObject(ADumpContext& ctx, const AObject& object, int level);
/// dumpObject to the standard dump context true, then to false.
void dumpObjectToStd(const AObject& object, int level = 3);
