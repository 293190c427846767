/*
 * Formats containers, elements and objects as text for inspection. The array, id set and id map
 * dumps go through print to one replaceable sink, while element and element set dumps go to both
 * standard dump contexts through toBothContexts. Object dumps write a time-stamped header before
 * the fields, to a file, a given context or both standard ones.
 */
#include "regen/DebugDumps.h"

#include "model/ADocument.h"
#include "model/DependencySets.h"
#include "model/Element.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/ModelWalk.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

namespace {

void printToStderr(const std::string& text) { std::cerr << text; }
// Never null, since setDebugPrintSink turns null into printToStderr; print therefore calls it
// without a check.
DebugPrintSink s_sink = printToStderr;

void print(const std::string& text) { s_sink(text); }

template <class... A> std::string format(const char* fmt, A... args) {
  char buffer[256];
  // Text beyond 255 characters is cut off here, so the array dumps call this once per entry and
  // join the results in a std::string.
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

const char* classOf(const ADocument* doc, ElementId id) {
  const Element* element = doc->getElement(id);
  return element ? element->GetRuntimeClass()->name() : "NULL";
}

/// Both standard dump contexts, the first then the second, each flushed.
template <class F> void toBothContexts(F&& write) {
  for (bool second : {false, true}) {
    ADumpContext& ctx = ADumpContext::stdOut(second);
    write(ctx);
    ctx.flush();
  }
}

} // namespace

DebugPrintSink setDebugPrintSink(DebugPrintSink sink) {
  // Returned so that a caller can put the earlier sink back.
  DebugPrintSink previous = s_sink;
  s_sink = sink ? sink : printToStderr;
  return previous;
}

// The values 7 and 9 give "Size=2 [0]7 [1]9", handed to the sink in one call; with size 0 the
// pointer is not read.
void dumpIntArr(const int* values, int size) {
  std::string text = format("Size=%d", size);
  for (int i = 0; i < size; ++i) text += format(" [%d]%d", i, values[i]);
  print(text + "\n");
}

void dumpIntArr(const Arr<int>& values) { dumpIntArr(values.vec().data(), values.size()); }

void dumpIntArr(const Arr<ElementId>& values) {
  Arr<int> ints;
  for (ElementId id : values) ints.append(id.asInt());
  dumpIntArr(ints);
}

void dumpDoubleArr(const Arr<double>& values) {
  std::string text = format("Size=%d", values.size());
  for (int i = 0; i < values.size(); ++i) text += format(" [%d]%g", i, values[i]);
  print(text + "\n");
}

void dumpFloatArr(const Arr<float>& values) {
  Arr<double> widened;
  // Widening to double is exact, and %g keeps six significant digits, so 0.1f still prints as 0.1.
  for (float v : values) widened.append(static_cast<double>(v));
  dumpDoubleArr(widened);
}

void dumpIdSet(const qel::Set<ElementId>& ids) {
  std::string text = format("Size=%d", ids.size());
  int i = 0;
  for (ElementId id : ids) text += format(" [%d]%d", i++, id.asInt());
  print(text + "\n");
}

void dumpIdMap(const qel::Map<ElementId, ElementId>& map) {
  print(format("Size = %d\n", map.size()));
  int i = 0;
  for (const auto& [key, value] : map)
    print(format(" [%d] %d <-> %d\n", i++, key.asInt(), value.asInt()));
}

void dumpIdMapWithClasses(const ADocument* doc, const qel::Map<ElementId, ElementId>& map) {
  print(format("Size = %d\n", map.size()));
  int i = 0;
  for (const auto& [key, value] : map) {
    // No newline follows the class, so it shares the line with its entry; a key without an element
    // gets the plain entry.
    if (const Element* element = doc->getElement(key))
      print(format(" (%s)", element->GetRuntimeClass()->name()));
    print(format(" [%d] %d <-> %d\n", i++, key.asInt(), value.asInt()));
  }
}

void dumpElementSet(const ADocument* doc, const qel::Set<ElementId>& ids) {
  toBothContexts([&](ADumpContext& ctx) {
    ctx << format("Size = %d\n", ids.size());
    int i = 0;
    for (ElementId id : ids) ctx << format("  [%d] %d (%s)\n", i++, id.asInt(), classOf(doc, id));
  });
}

void dumpElement(const Element* element, bool full) {
  toBothContexts([&](ADumpContext& ctx) { element->dump(ctx, full); });
}

void dumpElementById(const ADocument* doc, ElementId id, bool full) {
  if (const Element* element = doc->getElement(id))
    dumpElement(element, full);
  else
    print("Element not found!\n");
}

void dumpElementParents(const ADocument* doc, ElementId id) {
  Element* element = doc->getElement(id);
  // An id without an element prints nothing, unlike in dumpElementById.
  if (!element) return;
  qel::Set<ElementId> total, partial;
  // Filled by addDeletionParents along with the two id sets, but not printed.
  DependencySets sets;
  element->addDeletionParents(&total, &sets, &partial);
  // Each part goes to both contexts before the next begins, so each context receives the header,
  // the total parents and the partial parents in that order.
  toBothContexts([&](ADumpContext& ctx) {
    ctx << format("\nElement: %d (%s)\n", id.asInt(), element->GetRuntimeClass()->name());
  });
  toBothContexts([](ADumpContext& ctx) { ctx << "TotalParents:\n"; });
  dumpElementSet(doc, total);
  toBothContexts([](ADumpContext& ctx) { ctx << "PartialParents:\n"; });
  dumpElementSet(doc, partial);
}

namespace {
/// The current local time as ctime writes it (ending in a newline).
std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  char buffer[64] = {};
  std::tm local{};
  localtime_r(&now, &local);
  // ctime's own layout, without its shared buffer.
  std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y\n", &local);
  return buffer;
}
} // namespace

bool dumpObjectToFile(const AObject& object, const char* fileName) {
  if (!fileName) return false;
  std::ofstream file(fileName, std::ios::app);
  if (!file) return false;
  ADumpContext ctx(file);
  ctx << "\n####### dump started at " << timeStamp();
  dumpObjectFields(ctx, object);
  ctx << "\n";
  ctx.flush();
  // Read after the flush, so an error the stream has recorded while writing also gives false.
  return static_cast<bool>(file);
}

void dumpObject(ADumpContext& ctx, const AObject& object, int level) {
  ctx.setDepth(level);
  // The depth is read back from the context, so the header shows the one in effect rather than the
  // level passed in. The time stamp ends in a newline, which puts the verbosity text on the next
  // line.
  ctx << "\n####### dump started at " << timeStamp() << ", verbosity level: " << ctx.getDepth()
      << " \n";
  dumpObjectFields(ctx, object);
  ctx << "\n";
}

void dumpObjectToStd(const AObject& object, int level) {
  // Both contexts keep the level as their depth afterwards.
  dumpObject(ADumpContext::stdOut(true), object, level);
  dumpObject(ADumpContext::stdOut(false), object, level);
}
