#pragma once
// A system-call table that, right after a listing examines an entry of a
// chosen name (the first time only), moves the item at `swapped` aside to
// "<swapped>.moved" and puts a link to `target` in its place: someone racing
// a removal between its listing and its deletions. `swapped` may be the
// entry itself or a folder above it (the folder being listed). Install it
// with DirectorySystemCalls::Override around the run.

#include "SorvikCore/Platform/DirectorySystemCalls.h"

#include <filesystem>
#include <string>
#include <utility>

namespace sorvik::testing {

class PathSwappingSystemCalls : public DirectorySystemCalls {
 public:
  PathSwappingSystemCalls(std::string trigger, std::filesystem::path swapped, std::filesystem::path target)
      : trigger_(std::move(trigger)), swapped_(std::move(swapped)), target_(std::move(target)) {}

  int statEntry(int directory, const char* name, struct statx& result) const override {
    const int status = DirectorySystemCalls::statEntry(directory, name, result);
    if (status == 0 && trigger_ == name && !done_) {
      done_ = true;
      std::filesystem::rename(swapped_, moved());
      std::filesystem::create_symlink(target_, swapped_);
    }
    return status;
  }

  bool swapped() const { return done_; }
  // Where the item swapped out went.
  std::filesystem::path moved() const { return swapped_.string() + ".moved"; }

 private:
  std::string trigger_;
  std::filesystem::path swapped_;
  std::filesystem::path target_;
  mutable bool done_ = false;
};

}  // namespace sorvik::testing
