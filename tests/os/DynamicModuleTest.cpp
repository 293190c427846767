// The platform loader: modules load by absolute path only, from beside the executable, and
// keep their exports to themselves.

#include "os/DynamicModule.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The result is absolute because the folder is; the first test below checks that, and that the
// folder has no trailing slash to double the one added here.
std::string moduleFile(const char* name) { return executableDirectory() + "/" + name; }

using CallCountFn = int (*)(const char*);

TEST(DynamicModule, ExecutableDirectoryIsTheAbsoluteFolderHoldingTheModules) {
  const std::string& dir = executableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
  EXPECT_NE(dir.back(), '/');
  struct stat st {};
  EXPECT_EQ(stat(moduleFile("Brisko.so").c_str(), &st), 0);
  EXPECT_EQ(stat(moduleFile("Mauvel.so").c_str(), &st), 0);
}

TEST(DynamicModule, SystemLoaderRefusesEveryPathThatIsNotAbsolute) {
  // Each of these could reach a module through the search path or the current folder.
  for (const std::string path : {"Brisko.so", "./Brisko.so", "bin/Brisko.so", ""}) {
    std::string failure;
    EXPECT_EQ(systemModuleLoader().load(path, failure), nullptr) << path;
    EXPECT_NE(failure.find("absolute"), std::string::npos) << path;
  }
}

// The reason has to name the file, so that a failed load can be traced from the message alone.
TEST(DynamicModule, MissingFileFailsWithTheLoadersReason) {
  std::string failure;
  EXPECT_EQ(systemModuleLoader().load(moduleFile("NoSuchModule.so"), failure), nullptr);
  EXPECT_NE(failure.find("NoSuchModule.so"), std::string::npos) << failure;
}

TEST(DynamicModule, LoadingTwiceGivesTheSameModule) {
  std::string failure;
  ModuleHandle first = systemModuleLoader().load(moduleFile("Brisko.so"), failure);
  ASSERT_NE(first, nullptr) << failure;
  // Equal handles mean that a second load creates no second copy with its own counters.
  EXPECT_EQ(systemModuleLoader().load(moduleFile("Brisko.so"), failure), first);
}

// Both modules export zolmoStandInCallCount. If their symbols were bound globally, the second
// module could resolve to the first one's definitions, and the counts would mix.
TEST(DynamicModule, EachModuleKeepsItsOwnExportsOfTheSameName) {
  std::string failure;
  ModuleHandle brisko = systemModuleLoader().load(moduleFile("Brisko.so"), failure);
  ModuleHandle mauvel = systemModuleLoader().load(moduleFile("Mauvel.so"), failure);
  ASSERT_NE(brisko, nullptr);
  ASSERT_NE(mauvel, nullptr);
  auto briskoCount =
      reinterpret_cast<CallCountFn>(systemModuleLoader().symbol(brisko, "zolmoStandInCallCount"));
  auto mauvelCount =
      reinterpret_cast<CallCountFn>(systemModuleLoader().symbol(mauvel, "zolmoStandInCallCount"));
  ASSERT_NE(briskoCount, nullptr);
  ASSERT_NE(mauvelCount, nullptr);
  EXPECT_NE(briskoCount, mauvelCount);
  // Local binding: Brisko's counter knows only Brisko's functions.
  EXPECT_EQ(briskoCount("onNewDocumentMauvel"), -1);
  // Zero is enough here: the counter has to know the function, while how often it was called
  // depends on what ran earlier in the process. A name it does not know gives -1.
  EXPECT_GE(mauvelCount("onNewDocumentMauvel"), 0);
  // Hidden visibility: what a module does not export is not found, nor is anything of the
  // other module.
  EXPECT_EQ(systemModuleLoader().symbol(brisko, "onNewDocumentMauvel"), nullptr);
  EXPECT_EQ(systemModuleLoader().symbol(brisko, "noSuchExport"), nullptr);
  // On glibc a null handle passed to dlsym means a search through the whole process, so the loader
  // has to answer null for it without finding anything.
  EXPECT_EQ(systemModuleLoader().symbol(nullptr, "getFamilyBBox"), nullptr);
}

// Loads nothing and finds nothing; the test below needs only the distinct addresses of its two
// instances to tell which loader is in place.
class NullLoader : public ModuleLoader {
public:
  ModuleHandle load(const std::string&, std::string& failure) override {
    failure = "fake";
    return nullptr;
  }
  void* symbol(ModuleHandle, const char*) override { return nullptr; }
};

// Each scope must put back the loader it replaced, not the system one: after the inner block ends,
// outer is current again. The first assertion makes sure that no earlier test left a loader
// behind.
TEST(DynamicModule, ScopedLoaderIsInPlaceForItsLifetimeAndNests) {
  ASSERT_EQ(&moduleLoader(), &systemModuleLoader());
  NullLoader outer, inner;
  {
    ScopedModuleLoader a(outer);
    EXPECT_EQ(&moduleLoader(), &outer);
    {
      ScopedModuleLoader b(inner);
      EXPECT_EQ(&moduleLoader(), &inner);
    }
    EXPECT_EQ(&moduleLoader(), &outer);
  }
  EXPECT_EQ(&moduleLoader(), &systemModuleLoader());
}

// Damaged copies are made from a working module, and each must be refused twice with the same
// wording: by the file check itself and by the loader.
TEST(DynamicModule, AFileThatDoesNotHoldWhatItsHeadersSayIsRefusedBeforeItIsMapped) {
  std::ifstream in(moduleFile("Brisko.so"), std::ios::binary);
  const std::string good(std::istreambuf_iterator<char>(in), {});
  // The size guard keeps the cuts at 600 and 40 bytes real cuts, and every patched header field
  // inside the string.
  ASSERT_GT(good.size(), 4096u);
  // The undamaged file has to pass, or the refusals below would not prove that the damage caused
  // them.
  EXPECT_EQ(checkModuleFile(moduleFile("Brisko.so")), "");

  // Works on a fresh copy each time, so one case never carries another's damage. The bytes
  // at..at+n must lie within the file, as memcpy does not grow the string.
  auto patched = [&](size_t at, const void* value, size_t n) {
    std::string b = good;
    std::memcpy(&b[at], value, n);
    return b;
  };
  // The 16-bit type matches the width of e_type and e_machine, hence the 2 bytes patched below.
  // Neither machine value may be the one the modules are built for, or the patch would change
  // nothing.
  const uint16_t rel = ET_REL, arm = EM_AARCH64, x86 = EM_386;
  const uint8_t wide32 = ELFCLASS32;
  // A 64-bit ELF header takes 64 bytes. A cut at 40 therefore ends inside it, while a cut at 600
  // leaves it whole but loses data it refers to, so the two give different problems. The 100
  // letters are long enough for a header but lack the ELF signature.
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"cut to 600 bytes", good.substr(0, 600), "truncated"},
      {"cut in half", good.substr(0, good.size() / 2), "truncated"},
      {"cut inside the header", good.substr(0, 40), "too short"},
      {"empty", "", "too short"},
      {"text", std::string(100, 'x'), "not a shared library"},
      {"an object file", patched(offsetof(Elf64_Ehdr, e_type), &rel, 2), "not a shared library"},
      {"another machine", patched(offsetof(Elf64_Ehdr, e_machine), &arm, 2), "another machine"},
      {"another machine too", patched(offsetof(Elf64_Ehdr, e_machine), &x86, 2), "another machine"},
      {"32-bit", patched(EI_CLASS, &wide32, 1), "word size"},
  };
  // The process id keeps test programs running side by side out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zolmo_modules_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / "Damaged.so").string();
    // The temporary stream closes at the end of the statement, so all the bytes are written before
    // the check reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_NE(checkModuleFile(path).find(c.problem), std::string::npos) << checkModuleFile(path);
    std::string failure;
    // Mapping a truncated library past its end stopped the program with a bus error.
    EXPECT_EQ(systemModuleLoader().load(path, failure), nullptr);
    EXPECT_NE(failure.find(c.problem), std::string::npos) << failure;
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(dir);
  // A path that exists but yields no bytes must be refused like a missing one; only the presence
  // of a problem is required, not its wording.
  EXPECT_NE(checkModuleFile("/dev/null"), "");
  EXPECT_NE(checkModuleFile(moduleFile("NoSuchModule.so")), "");
}

} // namespace
