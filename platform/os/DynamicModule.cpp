// The platform's dynamic loading. Only absolute paths are accepted: a bare file name would
// let dlopen search LD_LIBRARY_PATH, the cache and the system folders, where anybody may
// have planted a library of the same name.

#include "os/DynamicModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace {

class DlModuleLoader final : public ModuleLoader {
public:
  ModuleHandle load(const std::string& absolutePath, std::string& failure) override {
    if (absolutePath.empty() || absolutePath.front() != '/') {
      failure = "not an absolute path: " + absolutePath;
      return nullptr;
    }
    // RTLD_NOW: a module with unresolved references fails here, not at its first call.
    // RTLD_LOCAL: the two modules export functions of the same names (the stand-ins'
    // call counts), which must not bind to each other.
    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      failure = why ? why : "dlopen failed";
    }
    return handle;
  }

  void* symbol(ModuleHandle module, const char* name) override {
    if (!module || !name)
      return nullptr;
    return dlsym(module, name);
  }
};

ModuleLoader* s_current = nullptr;

} // namespace

ModuleLoader& systemModuleLoader() {
  static DlModuleLoader loader;
  return loader;
}

ModuleLoader& moduleLoader() { return s_current ? *s_current : systemModuleLoader(); }

ScopedModuleLoader::ScopedModuleLoader(ModuleLoader& loader) : m_previous(s_current) {
  s_current = &loader;
}

ScopedModuleLoader::~ScopedModuleLoader() { s_current = m_previous; }

const std::string& executableDirectory() {
  static const std::string dir = [] {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
      ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0)
        return std::string();
      // readlink truncates silently; a full buffer may be a cut path, so grow and retry.
      if (static_cast<size_t>(n) < buf.size()) {
        std::string path(buf.data(), static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
          return std::string();
        return slash == 0 ? std::string("/") : path.substr(0, slash);
      }
      buf.resize(buf.size() * 2);
    }
  }();
  return dir;
}
