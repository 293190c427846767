// The platform loader: modules load by absolute path only, from beside the executable, and
// keep their exports to themselves.

#include "os/DynamicModule.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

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

TEST(DynamicModule, MissingFileFailsWithTheLoadersReason) {
  std::string failure;
  EXPECT_EQ(systemModuleLoader().load(moduleFile("NoSuchModule.so"), failure), nullptr);
  EXPECT_NE(failure.find("NoSuchModule.so"), std::string::npos) << failure;
}

TEST(DynamicModule, LoadingTwiceGivesTheSameModule) {
  std::string failure;
  ModuleHandle first = systemModuleLoader().load(moduleFile("Brisko.so"), failure);
  ASSERT_NE(first, nullptr) << failure;
  EXPECT_EQ(systemModuleLoader().load(moduleFile("Brisko.so"), failure), first);
}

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
  EXPECT_GE(mauvelCount("onNewDocumentMauvel"), 0);
  // Hidden visibility: what a module does not export is not found, nor is anything of the
  // other module.
  EXPECT_EQ(systemModuleLoader().symbol(brisko, "onNewDocumentMauvel"), nullptr);
  EXPECT_EQ(systemModuleLoader().symbol(brisko, "noSuchExport"), nullptr);
  EXPECT_EQ(systemModuleLoader().symbol(nullptr, "getFamilyBBox"), nullptr);
}

class NullLoader : public ModuleLoader {
public:
  ModuleHandle load(const std::string&, std::string& failure) override {
    failure = "fake";
    return nullptr;
  }
  void* symbol(ModuleHandle, const char*) override { return nullptr; }
};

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

} // namespace
