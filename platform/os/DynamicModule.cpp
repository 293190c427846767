// The platform's dynamic loading. Only absolute paths are accepted: a bare file name would
// let dlopen search LD_LIBRARY_PATH, the cache and the system folders, where anybody may
// have planted a library of the same name.

#include "os/DynamicModule.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "the machine of this build's shared libraries is not known"
#endif

// Whether [offset, offset + count * size) lies inside a file of `fileSize` bytes.
bool fits(uint64_t offset, uint64_t count, uint64_t size, uint64_t fileSize) {
  if (offset > fileSize) return false;
  if (size != 0 && count > (fileSize - offset) / size) return false;
  return true;
}

} // namespace

std::string checkModuleFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const auto size = static_cast<uint64_t>(st.st_size);
  Elf64_Ehdr h{};
  if (size < sizeof h || ::pread(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
    return "too short for a shared library";
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0) return "not a shared library";
  if (h.e_ident[EI_CLASS] != ELFCLASS64 || h.e_ident[EI_DATA] != ELFDATA2LSB)
    return "a shared library of another word size or byte order";
  if (h.e_type != ET_DYN) return "not a shared library (an executable or object file)";
  if (h.e_machine != kMachine) return "a shared library for another machine";
  if (h.e_ehsize != sizeof h || h.e_phentsize != sizeof(Elf64_Phdr) ||
      (h.e_shnum != 0 && h.e_shentsize != sizeof(Elf64_Shdr)))
    return "a damaged shared library (bad header sizes)";
  if (h.e_phnum == 0 || !fits(h.e_phoff, h.e_phnum, sizeof(Elf64_Phdr), size))
    return "a truncated shared library (its program headers are missing)";
  if (h.e_shoff != 0 && !fits(h.e_shoff, h.e_shnum, sizeof(Elf64_Shdr), size))
    return "a truncated shared library (its section headers are missing)";
  // Every segment the loader maps must be in the file: mapping past its end is what stops
  // a program with a bus error.
  for (uint16_t i = 0; i < h.e_phnum; ++i) {
    Elf64_Phdr ph{};
    if (::pread(fd, &ph, sizeof ph, static_cast<off_t>(h.e_phoff + i * sizeof ph)) !=
        static_cast<ssize_t>(sizeof ph))
      return "a truncated shared library";
    if (ph.p_type == PT_LOAD && (ph.p_offset > size || ph.p_filesz > size - ph.p_offset))
      return "a truncated shared library (a segment ends past the end of the file)";
  }
  return std::string();
}

namespace {

class DlModuleLoader final : public ModuleLoader {
public:
  ModuleHandle load(const std::string& absolutePath, std::string& failure) override {
    if (absolutePath.empty() || absolutePath.front() != '/') {
      failure = "not an absolute path: " + absolutePath;
      return nullptr;
    }
    // A damaged file is refused before the loader maps it.
    std::string problem = checkModuleFile(absolutePath);
    if (!problem.empty()) {
      failure = absolutePath + ": " + problem;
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
    if (!module || !name) return nullptr;
    return dlsym(module, name);
  }
};

ModuleLoader* s_current = nullptr;
unsigned s_generation = 0;

} // namespace

ModuleLoader& systemModuleLoader() {
  static DlModuleLoader loader;
  return loader;
}

ModuleLoader& moduleLoader() { return s_current ? *s_current : systemModuleLoader(); }

unsigned moduleLoaderGeneration() { return s_generation; }

ScopedModuleLoader::ScopedModuleLoader(ModuleLoader& loader) : m_previous(s_current) {
  s_current = &loader;
  ++s_generation;
}

ScopedModuleLoader::~ScopedModuleLoader() {
  s_current = m_previous;
  ++s_generation;
}

const std::string& executableDirectory() {
  static const std::string dir = [] {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
      ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0) return std::string();
      // readlink truncates silently; a full buffer may be a cut path, so grow and retry.
      if (static_cast<size_t>(n) < buf.size()) {
        std::string path(buf.data(), static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (slash == std::string::npos) return std::string();
        return slash == 0 ? std::string("/") : path.substr(0, slash);
      }
      buf.resize(buf.size() * 2);
    }
  }();
  return dir;
}
