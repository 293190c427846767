/// \file NamedModules.h
/// Building-module functions of the test program by name: a loader that answers each
/// lookup from a table the test fills, and every other one from the stand-in modules,
/// installed for the fixture's lifetime; and one that hides a name of the stand-ins.
#pragma once

#include "model/Register.h"
#include "os/DynamicModule.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class NamedModules : public ModuleLoader {
public:
  NamedModules() : m_scoped(*this) { registerTesting::resetDllFncResolution(); }
  ~NamedModules() override { registerTesting::resetDllFncResolution(); }
  ModuleHandle load(const std::string& path, std::string& failure) override {
    m_modules.push_back(std::make_unique<Module>(Module{systemModuleLoader().load(path, failure)}));
    return m_modules.back().get();
  }
  void* symbol(ModuleHandle module, const char* name) override {
    auto it = m_functions.find(name);
    if (it != m_functions.end()) return it->second;
    ModuleHandle real = static_cast<Module*>(module)->real;
    return real ? systemModuleLoader().symbol(real, name) : nullptr;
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
  // The stand-in module behind a handle (the stand-in itself stays loaded).
  struct Module {
    ModuleHandle real;
  };
  std::vector<std::unique_ptr<Module>> m_modules;
  std::map<std::string, void*> m_functions;
  ScopedModuleLoader m_scoped;
};

/// Hides one name of the stand-in modules from lookups, as a module that lacks it would;
/// the test installs it (`ScopedModuleLoader`) and forgets resolved addresses around it.
class HidingLoader : public ModuleLoader {
public:
  explicit HidingLoader(std::string hidden) : m_hidden(std::move(hidden)) {}
  ModuleHandle load(const std::string& path, std::string& failure) override {
    return systemModuleLoader().load(path, failure);
  }
  void* symbol(ModuleHandle module, const char* name) override {
    return m_hidden == name ? nullptr : systemModuleLoader().symbol(module, name);
  }

private:
  std::string m_hidden;
};
