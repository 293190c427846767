/// \file SpyModules.h
/// Building-module functions of the test program, put in place of the stand-ins through a
/// module loader, and the fixture that installs them: each call is noted with whether the
/// document was loading.
#pragma once

#include "model/ADocument.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class ShellDocument;
class TempSelectionHandler;

// Module functions in this program, put in place of the stand-ins through a loader.
struct ModuleSpy {
  static inline std::vector<std::pair<std::string, bool>> calls;
};
inline void spyNewMauvel(ADocument* doc, ShellDocument*) {
  ModuleSpy::calls.push_back({"Mauvel", doc->isLoading()});
}
inline void spyNewBrisko(ADocument* doc, ShellDocument*) {
  ModuleSpy::calls.push_back({"Brisko", doc->isLoading()});
}
inline void spyReload(ADocument* doc) { ModuleSpy::calls.push_back({"reload", doc->isLoading()}); }
inline TempSelectionHandler* spyTempSel(ADocument*) { return nullptr; }
inline void spyUpdateSketches(qel::Set<ElementId>*, ADocument*) {}
inline bool spyInSketchMode(ADocument*) { return true; }
// The upgrade step every read of a document runs.
inline void spyRemoveDummyWalls(ADocument*) {}

class SpyLoader : public ModuleLoader {
public:
  ModuleHandle load(const std::string& path, std::string&) override {
    return path.find("Mauvel") != std::string::npos ? &m_mauvel : &m_brisko;
  }
  void* symbol(ModuleHandle module, const char* name) override {
    std::string n(name);
    if (module == &m_mauvel) {
      if (n == "onNewDocumentMauvel") return reinterpret_cast<void*>(&spyNewMauvel);
      if (n == "reloadLinkedInstances") return reinterpret_cast<void*>(&spyReload);
      if (n == "tempSelHndlrFactory") return reinterpret_cast<void*>(&spyTempSel);
      if (n == "updateSketchesAfterDeletion") return reinterpret_cast<void*>(&spyUpdateSketches);
      if (n == "sketchEditMgrInSketchMode" && m_offerSketchMode)
        return reinterpret_cast<void*>(&spyInSketchMode);
    } else if (n == "onNewDocumentBrisko" && m_offerBrisko) {
      return reinterpret_cast<void*>(&spyNewBrisko);
    } else if (n == "removeDummyWalls") {
      return reinterpret_cast<void*>(&spyRemoveDummyWalls);
    }
    return nullptr;
  }
  bool m_offerBrisko = true;
  bool m_offerSketchMode = true;

private:
  int m_mauvel = 0;
  int m_brisko = 0;
};

class SpyModules : public ::testing::Test {
protected:
  SpyModules() : m_scoped(m_loader) {
    registerTesting::resetDllFncResolution();
    ModuleSpy::calls.clear();
  }
  ~SpyModules() override { registerTesting::resetDllFncResolution(); }

  ScopedWarnCapture m_warnings;
  SpyLoader m_loader;
  ScopedModuleLoader m_scoped;
};
