#include "support/DiskOracle.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace sorvik::testing {
namespace {

bool liesAtOrUnder(const std::string& path, const std::string& folder) {
  if (folder == "/") {
    return true;
  }
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool liesInAny(const std::string& path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return liesAtOrUnder(path, folder); });
}

}  // namespace

DiskOracle::DiskOracle(const std::filesystem::path& root, std::vector<std::filesystem::path> excluded) {
  for (const std::filesystem::path& folder : excluded) {
    excluded_.insert(folder.lexically_normal().string());
  }
  struct stat info {};
  const std::string top = root.lexically_normal().string();
  if (::lstat(top.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    walk(top, info.st_dev);
  }
}

void DiskOracle::walk(const std::string& folder, dev_t device) {
  struct stat own {};
  if (::lstat(folder.c_str(), &own) == 0) {
    folders_[folder] = static_cast<int64_t>(own.st_blocks) * 512;
  }
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    unreadable_.push_back(folder);
    return;
  }
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
    if (excluded_.contains(path)) {
      continue;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (info.st_dev == device) {
        folders.push_back(path);
      }
    } else if (S_ISREG(info.st_mode)) {
      File& file = files_[{info.st_dev, info.st_ino}];
      file.bytes = static_cast<int64_t>(info.st_blocks) * 512;
      file.length = info.st_size;
      file.links = info.st_nlink;
      file.names.push_back(path);
      byName_[path] = {info.st_dev, info.st_ino};
      ++names_;
    } else {
      others_[path] = static_cast<int64_t>(info.st_blocks) * 512;
    }
  }
  ::closedir(listing);
  std::sort(folders.begin(), folders.end());
  for (const std::string& inner : folders) {
    walk(inner, device);
  }
}

int64_t DiskOracle::bytes() const { return bytesUnder(std::vector<std::string>{"/"}); }

int64_t DiskOracle::bytesUnder(const std::string& path) const { return bytesUnder(std::vector<std::string>{path}); }

int64_t DiskOracle::bytesUnder(const std::vector<std::string>& paths) const {
  int64_t total = 0;
  for (const auto& [key, file] : files_) {
    if (std::any_of(file.names.begin(), file.names.end(),
                    [&](const std::string& name) { return liesInAny(name, paths); })) {
      total += file.bytes;
    }
  }
  for (const auto* entries : {&folders_, &others_}) {
    for (const auto& [entry, blocks] : *entries) {
      if (liesInAny(entry, paths)) {
        total += blocks;
      }
    }
  }
  return total;
}

int64_t DiskOracle::bytesOnlyUnder(const std::string& path) const {
  int64_t total = 0;
  for (const auto& [key, file] : files_) {
    if (file.names.size() == file.links && std::all_of(file.names.begin(), file.names.end(), [&](const std::string& name) {
          return liesAtOrUnder(name, path);
        })) {
      total += file.bytes;
    }
  }
  for (const auto& [folder, blocks] : folders_) {
    if (folder != path && liesAtOrUnder(folder, path)) {
      total += blocks;
    }
  }
  return total;
}

int64_t DiskOracle::freedByRemoving(const std::vector<std::string>& paths, const std::vector<std::string>& gone) const {
  int64_t total = 0;
  for (const auto& [key, file] : files_) {
    const bool touched = std::any_of(file.names.begin(), file.names.end(),
                                     [&](const std::string& name) { return liesInAny(name, paths); });
    const bool allNamesGo = file.names.size() == file.links &&
                            std::all_of(file.names.begin(), file.names.end(), [&](const std::string& name) {
                              return liesInAny(name, paths) || liesInAny(name, gone);
                            });
    if (touched && allNamesGo) {
      total += file.bytes;
    }
  }
  for (const auto& [folder, blocks] : folders_) {
    if (liesInAny(folder, paths)) {
      total += blocks;
    }
  }
  return total;
}

const DiskOracle::File* DiskOracle::fileNamed(const std::string& path) const {
  const auto key = byName_.find(path);
  return key != byName_.end() ? &files_.at(key->second) : nullptr;
}

int64_t DiskOracle::blocksOf(const std::string& path) const {
  const File* file = fileNamed(path);
  return file != nullptr ? file->bytes : 0;
}

std::vector<std::string> DiskOracle::namesOf(const std::string& path) const {
  const File* file = fileNamed(path);
  return file != nullptr ? file->names : std::vector<std::string>{};
}

}  // namespace sorvik::testing
