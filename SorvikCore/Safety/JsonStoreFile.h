#pragma once
// The file of one small JSON store, read whole and written whole. A file that
// exists but could not be used completely (unreadable, not JSON, naming one
// key twice in an object, or holding elements the store had to skip) is kept
// as "<name>.damaged-<stamp>" (a copy, or a second name) when it is first
// overwritten: once the new file is on the disk and before it takes the
// store's name, so a write that fails at any step leaves the store as it
// was; when no copy can be kept it is not overwritten at all. Writes are
// atomic (temporary file, fsync, rename), pretty-printed with sorted keys. A
// store file with more than one name (a hard link) is not written: the
// rename would split it into two lists (StoreFileError::hasAnotherName). A
// change holds the file's StoreFileLock from its read to its write, and is
// written where the lock found the store (through its link, if it has one);
// a plain read needs none.

#include "SorvikCore/Safety/StoreFileLock.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace sorvik {

class JsonStoreFile {
 public:
  explicit JsonStoreFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  // What a key named twice in one object costs. A list of entries (a
  // top-level array) can lose the one element that holds it and keep the
  // others; anywhere else the whole file is damaged.
  enum class RepeatedKeys {
    voidTheFile,
    costTheirElement,  // only for an element of a top-level array
  };

  struct Reading {
    std::optional<nlohmann::json> document;  // nothing when missing, unreadable, not JSON or with a repeated key
    bool mustPreserve = false;               // the file exists and was not read completely
    size_t droppedElements = 0;              // elements of a top-level array left out for a repeated key
  };
  Reading read(RepeatedKeys repeatedKeys = RepeatedKeys::voidTheFile) const;

  struct Writing {
    std::error_code error;
    std::optional<std::filesystem::path> damagedFileMovedTo;
  };
  // Keeps the present file aside (see above) when `preserveExisting` is set.
  // Writes nothing, and reports why, when `lock` could not be taken.
  Writing write(const nlohmann::json& document, bool preserveExisting, const StoreFileLock& lock) const;

 private:
  std::filesystem::path file_;
};

// The members of `object` whose keys are not among `known`: what a newer
// version of the application wrote, handed on unchanged by a rewrite.
nlohmann::json unknownMembers(const nlohmann::json& object, std::span<const std::string_view> known);
// `object` with the members of `unknown` added; a key `object` has keeps its value.
nlohmann::json withMembers(nlohmann::json object, const nlohmann::json& unknown);

}  // namespace sorvik
