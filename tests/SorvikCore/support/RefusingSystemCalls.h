#pragma once
// A system-call table that refuses to open the folders of chosen names, as
// a folder of another user refuses a process without root (the tests run as
// root, for whom no permission bit closes a folder). Install it with
// DirectorySystemCalls::Override around the scan.

#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "VornKit/Utilities/PathText.h"

#include <cerrno>
#include <set>
#include <string>
#include <utility>

namespace sorvik::testing {

class RefusingSystemCalls : public DirectorySystemCalls {
 public:
  explicit RefusingSystemCalls(std::set<std::string> names) : names_(std::move(names)) {}

  int openDirectory(int parent, const char* path) const override {
    if (names_.contains(std::string(vorn::lastPathComponent(path)))) {
      errno = EACCES;
      return -1;
    }
    return DirectorySystemCalls::openDirectory(parent, path);
  }
  DIR* openStream(const char* path) const override {
    if (names_.contains(std::string(vorn::lastPathComponent(path)))) {
      errno = EACCES;
      return nullptr;
    }
    return DirectorySystemCalls::openStream(path);
  }

 private:
  std::set<std::string> names_;
};

}  // namespace sorvik::testing
