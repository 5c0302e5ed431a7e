#pragma once
// The file of one small JSON store, read whole and written whole. An empty
// file counts as missing (earlier versions made one to carry their lock). A
// file that exists but could not be used completely (unreadable, not JSON,
// nested past the bound of vorn::json, naming one key twice in an object, or
// holding entries the store had to skip) is kept as "<name>.damaged-<stamp>"
// (a copy, or a second name) when it is first overwritten: once the new file
// is on the disk and before it takes the store's name, so a write that fails
// at any step leaves the store as it was; when no copy can be kept it is not
// overwritten at all. So is a store file its own user made unreadable (the
// new one is readable and writable by that user again); one of another user
// that cannot be read is left as it is, and the change refused. Writes are
// atomic (temporary file, fsync, rename), pretty-printed with sorted keys. A
// store file with more than one name (a hard link) is not written: the
// rename would split it into two lists (StoreFileError::hasAnotherName,
// naming the other name where it lies in the store's folder). The one
// exception is a second name this store gave it itself, a copy kept aside
// by a change that was killed before its write took the store's name: the
// copy is already kept, and the write goes on. A
// change holds the file's StoreFileLock from its read to its write, reads
// through it and is written through it where it found the store (through its
// link, if it has one; see StoreFileLock for when a write is refused because
// the store changed meanwhile); a plain read needs none.

#include "SorvikCore/Safety/StoreFileError.h"
#include "SorvikCore/Safety/StoreFileLock.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace sorvik {

class JsonStoreFile {
 public:
  explicit JsonStoreFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  // Where a store keeps its entries. Damage of any kind inside one entry (a
  // key named twice, a byte that is not UTF-8, values nested past the
  // bound, a fault of syntax that leaves its brackets paired) costs that
  // entry alone: it is left out of its list and counted. Damage anywhere
  // else voids the whole file. With no lists, any damage does.
  struct EntryLists {
    bool document = false;                       // the document itself is the list (a top-level array)
    std::vector<std::string_view> members = {};  // the lists under these keys of a top-level object
  };

  struct Reading {
    std::optional<nlohmann::json> document;  // nothing when missing, unreadable or damaged outside the entries
    bool mustPreserve = false;               // the file exists and was not read completely
    size_t droppedElements = 0;              // entries left out for damage
  };
  Reading read(const EntryLists& entries) const;
  Reading read() const;  // without lists
  // The file a change holds `lock` on, as the lock found it (by its path
  // where the lock is not held).
  Reading read(const EntryLists& entries, const StoreFileLock& lock) const;

  struct Writing {
    std::error_code error;
    std::optional<std::filesystem::path> damagedFileMovedTo;
    std::optional<StoreFileRefusal> refusal;  // the files a refusal concerns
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
