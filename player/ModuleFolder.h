#pragma once
// Where the emulated DOS finds the module: its own folder when its name is a plain DOS name there,
// otherwise a private folder holding a link (or a copy) under a plain name.
#include <filesystem>
#include <string>

namespace virdanix::player {

class ModuleFolder {
 public:
  // For a file CheckModuleFile() accepted. Throws std::runtime_error naming the file when no private
  // folder can be made for it.
  explicit ModuleFolder(const std::filesystem::path& module);
  ~ModuleFolder();
  ModuleFolder(const ModuleFolder&) = delete;
  ModuleFolder& operator=(const ModuleFolder&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  const std::string& DosName() const { return dosName_; }

 private:
  std::filesystem::path folder_;
  std::string dosName_;
  bool ownFolder_ = false;
};

}  // namespace virdanix::player
