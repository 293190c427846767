/// \file PlaceViewTool.h
/// The placing editor a test hands the stand-in building module: the viewport being placed
/// follows the mouse, a click puts it down and ends the placing transaction, an abort gives
/// the placing up.
#pragma once

#include "canvas/Editor.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "os/DynamicModule.h"
#include "views/Viewport.h"

#include <gtest/gtest.h>

#include <string>

class PlaceViewTool : public Editor {
public:
  /// The placing transaction's name, which the module opens.
  static constexpr int kAddView = 33132;

  PlaceViewTool(ADocument* doc, Viewport* viewport) : m_doc(doc), m_id(viewport->id()) {}
  int statusPrompt() override { return 0; }
  EditorResult onMouseMove(MouseEvent* e) override {
    auto* viewport = dynamic_cast<Viewport*>(m_doc->getElement(m_id));
    if (!viewport) return -2;
    viewport->setOffset(e->position);
    m_doc->regenerate();
    return 0;
  }
  EditorResult onLButtonUp(MouseEvent* e) override {
    onMouseMove(e);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kAddView);
    m_done = true;
    return -1;
  }
  void onAbortEditor() override {
    if (!m_done) m_doc->endOrAbortUndoTransaction(EoaType::kAbort, kAddView);
    m_done = true;
  }

  /// The module's factory; counts the placings started.
  static Editor* make(ADocument* doc, Viewport* viewport) {
    ++s_made;
    return new PlaceViewTool(doc, viewport);
  }
  static inline int s_made = 0;

private:
  ADocument* m_doc;
  ElementId m_id;
  bool m_done = false;
};

/// Hands the stand-in module the placing editor (null: none).
inline void setPlaceViewEditor(buildingModules::NewPlaceViewEditorFn maker) {
  using SetFn = void (*)(buildingModules::NewPlaceViewEditorFn);
  std::string failure;
  ModuleHandle mauvel = systemModuleLoader().load(executableDirectory() + "/Mauvel.so", failure);
  ASSERT_NE(mauvel, nullptr) << failure;
  auto set =
      reinterpret_cast<SetFn>(systemModuleLoader().symbol(mauvel, "zolmoSetPlaceViewEditor"));
  ASSERT_NE(set, nullptr);
  set(maker);
}
