#pragma once
// A mount table listing only "/" that, the first time it is consulted,
// moves a folder aside and puts a link to another folder in its place. The
// guard reads the table after it has judged an item's path, so this swaps
// the item's parent between the guard's look and the action, as someone
// owning a shared parent folder could.

#include "SorvikCore/Platform/MountTable.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sorvik::testing {

class FolderSwappingMountTable : public MountTable {
 public:
  FolderSwappingMountTable(std::filesystem::path folder, std::filesystem::path linkTarget)
      : folder_(std::move(folder)), linkTarget_(std::move(linkTarget)) {}

  std::shared_ptr<const std::vector<std::string>> mountPoints() const override {
    if (!swapped_) {
      swapped_ = true;
      std::filesystem::rename(folder_, movedFolder());
      std::filesystem::create_directory_symlink(linkTarget_, folder_);
    }
    return points_;
  }

  bool swapped() const { return swapped_; }
  // Where the original folder went.
  std::filesystem::path movedFolder() const { return folder_.string() + ".moved"; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path linkTarget_;
  std::shared_ptr<const std::vector<std::string>> points_ =
      std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"/"});
  mutable bool swapped_ = false;
};

}  // namespace sorvik::testing
