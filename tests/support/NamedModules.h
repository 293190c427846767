/// \file NamedModules.h
/// Building-module functions of the test program by name: a loader that answers each
/// lookup from a table the test fills, installed for the fixture's lifetime.
#pragma once

#include "model/Register.h"
#include "os/DynamicModule.h"

#include <map>
#include <string>

class NamedModules : public ModuleLoader {
public:
  NamedModules() : m_scoped(*this) { registerTesting::resetDllFncResolution(); }
  ~NamedModules() override { registerTesting::resetDllFncResolution(); }
  ModuleHandle load(const std::string&, std::string&) override { return this; }
  void* symbol(ModuleHandle, const char* name) override {
    auto it = m_functions.find(name);
    return it == m_functions.end() ? nullptr : it->second;
  }
  /// Offers `function` under `name` (in either module); null withdraws it.
  template <class Fn> void offer(const char* name, Fn function) {
    registerTesting::resetDllFncResolution();
    if (function)
      m_functions[name] = reinterpret_cast<void*>(function);
    else
      m_functions.erase(name);
  }

private:
  std::map<std::string, void*> m_functions;
  ScopedModuleLoader m_scoped;
};
