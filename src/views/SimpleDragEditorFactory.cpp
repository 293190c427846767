/*
 * Keeps one program-wide function pointer for making drag editors, which one function exchanges
 * and the other calls, giving null while none is set.
 */
#include "views/SimpleDragEditorFactory.h"

namespace {
SimpleDragEditorFactory s_factory = nullptr;
} // namespace

SimpleDragEditorFactory setSimpleDragEditorFactory(SimpleDragEditorFactory factory) {
  SimpleDragEditorFactory previous = s_factory;
  s_factory = factory;
  return previous;
}

Editor* newSimpleDragEditor(const Pick& pick, bool regenerate) {
  return s_factory ? s_factory(pick, regenerate) : nullptr;
}
