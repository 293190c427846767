/*
 * Writes small type library texts to a file, registers them and checks what reaches the key store
 * or which reason is given for a refusal. The library line supplies the identity and version that
 * form the key, and the file's path and folder become values below it. Each test has its own
 * temporary directory and settings root, so the store starts out empty.
 */
#include "settings/TypeLibRegistration.h"

#include "settings/KeyValueStore.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryLine = "library Zolmo {6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A01} 1.0\n";

// The settings live in a subdirectory, apart from the library file, so HELPDIR can be told from
// the store's own folder.
struct TypeLibTest : ::testing::Test {
  TypeLibTest() {
    root = fs::temp_directory_path() /
           ("zolmo-typelib-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "settings");
    previous = SettingsRoot::get();
    SettingsRoot::set((root / "settings").string());
  }
  ~TypeLibTest() override {
    SettingsRoot::set(previous);
    std::error_code ec;
    fs::permissions(root / "settings", fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  std::string write(const std::string& text) {
    const fs::path path = root / "Zolmo.tlb";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. Each call replaces the same file.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path root;
  std::string previous;
};

TEST_F(TypeLibTest, ALibraryRegistersItsNameFileAndFolderUnderItsIdentity) {
  // A comment line and a mix of CR LF and LF line ends go in, and neither may show up in the names
  // read back.
  const std::string path =
      write(std::string("' comment\r\n") + kLibraryLine +
            "interface IScripter XJournal HostCreateObject\r\ninterface IEmpty\n");
  std::string why;
  ASSERT_TRUE(registerTypeLibrary(path, &why)) << why;
  KeyValueStore& store = KeyValueStore::instance();
  const std::string key = "TypeLib\\{6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A01}\\1.0";
  EXPECT_EQ(store.getValue("HKEY_CLASSES_ROOT", key, "@").astr(), "Zolmo");
  EXPECT_EQ(store.getValue("HKEY_CLASSES_ROOT", key + "\\0\\linux", "@").astr(), path);
  EXPECT_EQ(store.getValue("HKEY_CLASSES_ROOT", key + "\\HELPDIR", "@").astr(), root.string());
  EXPECT_EQ(store.registrations().back().astr(), "RegisterTypeLib Zolmo.tlb");

  const std::optional<TypeLibrary> library = readTypeLibrary(path, nullptr);
  ASSERT_TRUE(library);
  ASSERT_EQ(library->interfaces.size(), 2u);
  EXPECT_EQ(*library->members("IScripter"),
            (std::vector<std::string>{"XJournal", "HostCreateObject"}));
  // An interface without members gives an empty list, whereas an unknown one gives a null pointer,
  // so callers have to check before they dereference.
  EXPECT_TRUE(library->members("IEmpty")->empty());
  EXPECT_EQ(library->members("IMissing"), nullptr);
}

TEST_F(TypeLibTest, WhatIsNotATypeLibraryIsRefusedWithItsReason) {
  // The reasons are fragments of the message, and line numbers in them count from 1. In the third
  // case the last group of the GUID has 11 digits instead of 12.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "names no library"},
      {"interface IScripter XJournal\n", "an interface before the library line"},
      {"library Zolmo {6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A0} 1.0\n",
       "not \"library NAME {GUID} MAJOR.MINOR\""},
      {"library Zolmo {6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A01} one\n", "not \"library NAME"},
      {"library Zolmo {6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A01}\n", "not \"library NAME"},
      {"library Zolmo {6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A01} 1.0\nlibrary Other "
       "{6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A02} 1.0\n",
       "line 2: a second library line"},
      {"library Zolmo {6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A01} 1.0\nmodule x\n",
       "line 2: neither a library nor an interface"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(registerTypeLibrary(write(c.text), &why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
  }
  std::string why;
  EXPECT_FALSE(registerTypeLibrary((root / "absent.tlb").string(), &why));
  EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
  // No refused text may leave a trace, so a library has to be checked in full before the first key
  // is written.
  EXPECT_FALSE(fs::exists(root / "settings" / "registry" / "HKEY_CLASSES_ROOT" / "TypeLib"));
}

TEST_F(TypeLibTest, AStoreThatCannotBeWrittenFailsTheRegistration) {
  // The library itself is well formed, so the refusal can only come from the store.
  const std::string path = write(kLibraryLine);
  SettingsRoot::set("");
  std::string why;
  EXPECT_FALSE(registerTypeLibrary(path, &why));
  EXPECT_NE(why.find("the registry refused"), std::string::npos) << why;
}

} // namespace
