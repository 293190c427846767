/// \file DynamicModule.h
/// Loading shared libraries by absolute path and finding their exports, behind a small
/// interface so that tests can put a counting fake in place of the platform's loader.
#pragma once

#include <string>

/// A loaded module; null means none. Modules are never unloaded, so a handle stays valid
/// for the life of the process.
using ModuleHandle = void*;

/// What the program needs of the platform's dynamic loader.
class ModuleLoader {
public:
  virtual ~ModuleLoader() = default;

  /// Loads the module at `absolutePath`, or takes another reference to it when it is
  /// loaded already. Null when it does not load; `failure` then says why.
  virtual ModuleHandle load(const std::string& absolutePath, std::string& failure) = 0;
  /// The address of the export `name` in `module`, or null when the module has none.
  virtual void* symbol(ModuleHandle module, const char* name) = 0;
};

/// Checks the file at `path` against its own headers before anything maps it: a shared
/// library of this machine's kind whose headers and loaded segments all lie inside the
/// file. Empty when it is fit to load, otherwise what is wrong with it.
std::string checkModuleFile(const std::string& path);

/// The platform's loader (dlopen with RTLD_NOW | RTLD_LOCAL, dlsym). It refuses a path
/// that is not absolute, so a module is never picked up through the loader's search path
/// or the current folder, and a file that checkModuleFile finds unfit.
ModuleLoader& systemModuleLoader();

/// The loader in use: the platform's, unless a ScopedModuleLoader has put another in place.
ModuleLoader& moduleLoader();

/// Changes whenever the loader in use is changed (a ScopedModuleLoader made or ended), so a
/// caller that keeps handles can tell they came from another loader, even one that happens
/// to sit at the same address.
unsigned moduleLoaderGeneration();

/// Puts `loader` in place of the current loader for its lifetime (tests use this for a
/// fake); the previous loader comes back on destruction.
class ScopedModuleLoader {
public:
  explicit ScopedModuleLoader(ModuleLoader& loader);
  ~ScopedModuleLoader();
  ScopedModuleLoader(const ScopedModuleLoader&) = delete;
  ScopedModuleLoader& operator=(const ScopedModuleLoader&) = delete;

private:
  ModuleLoader* m_previous;
};

/// The folder of the running executable (from /proc/self/exe), without a trailing slash;
/// empty when it cannot be found. The building modules live there.
const std::string& executableDirectory();
