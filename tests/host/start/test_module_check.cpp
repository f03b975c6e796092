#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/start/ModuleCheck.h"

namespace virdanix::host::start {
namespace {

#ifndef _WIN32  // on Windows names that differ only in case are one file
// The check looks at the entry the emulated DOS will open: of names that differ only in case, the
// smallest regular file, and a folder by that name only when no file has it.
TEST(ModuleCheck, LooksAtTheFileTheEmulatedDosOpens) {
  const struct {
    std::vector<const char*> emptyFiles;
    std::vector<const char*> folders;
    const char* says;
  } cases[] = {
      {{"virdanix.003", "viRDANIX.003", "VIRDANIX.003", "Virdanix.003"}, {}, "VIRDANIX.003 is empty"},
      {{"virdanix.003"}, {"VIRDANIX.003"}, "virdanix.003 is empty"},
      {{}, {"Virdanix.003"}, "Virdanix.003 is a folder, not a file"},
  };
  const auto root = std::filesystem::path(::testing::TempDir()) / "module_check";
  for (const auto& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (const char* name : c.emptyFiles) std::ofstream(root / name);
    for (const char* name : c.folders) std::filesystem::create_directory(root / name);
    const auto problem = ShowModuleProblem(root);
    ASSERT_TRUE(problem) << c.says;
    EXPECT_EQ(problem->rfind((root / c.says).string(), 0), 0u) << *problem;
  }
  std::filesystem::remove_all(root);
}
#endif

}  // namespace
}  // namespace virdanix::host::start
