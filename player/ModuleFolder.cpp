#include "player/ModuleFolder.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "machine/Dos.h"
#include "platform/Files.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {

namespace {

// The DOS layer picks one of several names that differ only in case: then the name is not the file's own.
bool NameIsUnique(const std::filesystem::path& folder, const std::string& name) {
  std::error_code error;
  int matches = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (machine::SameDosName(platform::Utf8Text(entry.path().filename()), name)) ++matches;
  }
  return matches == 1;
}

}  // namespace

ModuleFolder::ModuleFolder(const std::filesystem::path& module) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(module, error);
  const std::string name = platform::Utf8Text(absolute.filename());
  if (machine::Dos::IsPlainFileName(name) && NameIsUnique(absolute.parent_path(), name)) {
    folder_ = absolute.parent_path();
    dosName_ = name;
    return;
  }
  folder_ = platform::MakeTemporaryFolder("virdanix-play-");
  ownFolder_ = true;
  dosName_ = "module.mod";
  std::filesystem::create_symlink(absolute, folder_ / dosName_, error);
  if (error) {
    // Where no link can be made (Windows, without a privilege): a copy, writable even when the module
    // is not, since Windows removes no read-only file with its folder.
    std::filesystem::copy_file(absolute, folder_ / dosName_, error);
    std::error_code ignored;
    if (!error) {
      std::filesystem::permissions(folder_ / dosName_, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  if (error) {
    std::filesystem::remove_all(folder_, error);
    throw std::runtime_error("cannot read " + platform::Utf8Text(module) + ": " + error.message());
  }
}

ModuleFolder::~ModuleFolder() {
  if (!ownFolder_) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace virdanix::player
