#pragma once
// The folders and files the user has excluded from every cleanup, kept in
// "ignore-list.json" (a JSON array, newest first). Nothing is kept in memory:
// every operation reads the file, every change writes it back whole. Paths
// compare as canonically equivalent Unicode text. Entries stand in the file
// as they were written (by hand, or by another program) and are never
// rewritten by a read; the store and every test of the list take them
// standardised, and the tests also as what they name on the disk (a link on
// the way or at the end followed). An element that cannot be read (a key
// missing or named twice, a value of the wrong kind, a byte that is not
// UTF-8 in any of its texts, values nested past the bound, a fault of
// syntax inside it) costs that entry alone (so does a path that is not
// absolute, "~/" ones included, which would depend on the folder the
// program starts in): it is skipped, and the file is kept aside before it
// is next written. A file that is there but cannot be read at all (no
// permission, not a list, or a list whose brackets and quotes do not
// close) reads as unreadable, which the shredder refuses to
// work with; the next change keeps it aside and starts the list again. Keys
// of an element that this version does not know are written back as they
// were. A
// path that is not valid UTF-8 cannot be stored in the file's JSON text and
// is refused rather than stored altered. A change holds the file's lock from
// its read to its write, so changes from several processes or threads (each
// with its own store value, by any name of the file) are all kept; one is
// reported saved only when the file the list's name leads to holds it (see
// StoreFileLock). Through a link at its name the list is written only where
// a store may be (StoreDestination).

#include "SorvikCore/Models/IgnoredPathEntry.h"
#include "SorvikCore/Safety/StoreDestination.h"
#include "SorvikCore/Safety/StoreUpdate.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik {

class StoreFileLock;

class IgnoreListStore {
 public:
  using Entries = std::vector<IgnoredPathEntry>;

  // The list as the file holds it, and what reading it met besides.
  struct Contents {
    Entries entries;
    // The file is there but none of it could be read: the list protects
    // nothing until it is mended, or made again by the next change.
    bool unreadable = false;
    // Entries that could not be read and were left out.
    size_t skippedEntries = 0;

    bool intact() const { return !unreadable && skippedEntries == 0; }
  };

  // Without a file: "ignore-list.json" in the application's data folder
  // ("$XDG_DATA_HOME/Velmora/Sorvik"). Nothing is read or created here.
  // `destinationRule`: where a link at the file's name may lead a write.
  explicit IgnoreListStore(std::optional<std::filesystem::path> fileURL = std::nullopt,
                           StoreDestinationRule destinationRule = StoreDestinationRule::ofThisUser());

  static std::filesystem::path defaultFileURL();

  const std::filesystem::path& fileURL() const { return fileURL_; }

  Contents load() const;
  Entries loadEntries() const;
  std::set<std::string> loadPathSet() const;
  // The paths of `entries`: the set every test of the list takes.
  static std::set<std::string> pathSet(const Entries& entries);

  // Puts a new entry first; when the path is already listed, returns the list
  // as read and writes nothing.
  StoreUpdate<Entries> add(std::string_view path, std::optional<std::string> label = std::nullopt) const;
  // Removes every entry of the path and writes the list, also when nothing
  // was removed.
  StoreUpdate<Entries> remove(std::string_view path) const;
  StoreUpdate<Entries> clearAll() const;

  // Whether `path` (normalised here) is one of `ignoredPaths` or lies below
  // one of them. Each member counts in its standard form and as what it
  // names on the disk now, which takes a lookup per member on every call:
  // to test many paths, prepare an IgnoredPathMatcher.
  static bool isIgnored(std::string_view path, const std::set<std::string>& ignoredPaths);

 private:
  struct Reading;
  Reading read() const;
  Reading read(const StoreFileLock& lock) const;
  StoreUpdate<Entries> save(Reading reading, const StoreFileLock& lock) const;

  std::filesystem::path fileURL_;
  StoreDestinationRule destinationRule_;
};

// The ignore test of many paths against one list, with the same answers as
// IgnoreListStore::isIgnored: the list's paths are prepared once (each in
// its standard form and as what it names on the disk when made, composed),
// and each tested path is normalised and composed once and looked up with
// each of its ancestors, so a test costs the path's depth, not the list's
// length. A plain value; safe to share between threads once made.
class IgnoredPathMatcher {
 public:
  explicit IgnoredPathMatcher(const std::set<std::string>& ignoredPaths);

  bool isIgnored(std::string_view path) const;
  bool ignoresNothing() const { return members_.empty() && !everyAbsolutePath_; }

 private:
  struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  bool listsPathOrAncestor(std::string_view normalized) const;

  std::unordered_set<std::string, ViewHash, std::equal_to<>> members_;
  // memberLengths_[n]: some member is n bytes long (only those prefixes are
  // looked up).
  std::vector<bool> memberLengths_;
  // A listed "/" (or an empty member) lies above every absolute path.
  bool everyAbsolutePath_ = false;
};

}  // namespace sorvik
