/// \file ScheduleTestKit.h
/// The project the schedule tests share: panels with a mark and a width in a new metric
/// project, and a schedule of their mark, width and height that the stand-in building module
/// keeps for a view the test makes (a page view or a grid view).
#pragma once

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Register.h"
#include "model/TestElements.h"
#include "os/DynamicModule.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <string>
#include <utility>
#include <vector>

namespace schedule_test {

inline constexpr ElementId kPanels(-2000170), kMark(-1001203), kWidth(-1010301), kHeight(-1010300);
/// The name of the transactions the project opens.
inline constexpr int kName = 33041;

/// A function of the stand-in schedule module, or null when it lacks it.
inline void* mauvel(const char* name) {
  std::string failure;
  ModuleHandle module = systemModuleLoader().load(buildingModulePath(kMauvelDll), failure);
  return module ? systemModuleLoader().symbol(module, name) : nullptr;
}

using DefineFn = void (*)(DBView*, ElementId, const ElementId*, int);
inline DefineFn defineSchedule() {
  return reinterpret_cast<DefineFn>(mauvel("zolmoDefineSchedule"));
}

/// The panels and their schedule's view, made in one transaction; the module's schedules are
/// forgotten with the project.
template <class View> class PanelSchedule {
public:
  explicit PanelSchedule(const std::vector<std::pair<AString, double>>& panels) {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    m_doc->beginUndoTransaction(kName, ElementId(), false);
    for (const auto& [mark, width] : panels) {
      auto* e = new TestElem(ControlledDocAccess(m_doc));
      e->m_categoryId = kPanels;
      m_doc->addElement(e);
      e->setParamAString(kMark, mark);
      e->setParamDouble(kWidth, width);
      m_panels.push_back(e->id());
    }
    m_view = new View(m_doc);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
    const ElementId fields[] = {kMark, kWidth, kHeight};
    defineSchedule()(m_view, kPanels, fields, 3);
  }
  ~PanelSchedule() {
    reinterpret_cast<void (*)(ADocument*)>(mauvel("zolmoForgetSchedules"))(m_doc);
  }
  PanelSchedule(const PanelSchedule&) = delete;
  PanelSchedule& operator=(const PanelSchedule&) = delete;

  TestElem* panel(int i) const {
    return static_cast<TestElem*>(m_doc->getElement(m_panels[static_cast<size_t>(i)]));
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  View* m_view = nullptr;
  std::vector<ElementId> m_panels;
};

} // namespace schedule_test
