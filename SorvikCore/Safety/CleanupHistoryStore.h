#pragma once
// What the application has cleaned, across launches, in
// "cleanup-history.json": lifetime totals, the last smart scan and the latest
// 100 cleanups, newest first. Nothing is kept in memory: every operation reads
// the file, every change writes it back whole. An entry that cannot be read
// is skipped and a file that cannot be read at all counts as the zero state;
// either way the old file is kept aside before it is next written, so that
// earlier totals are never silently replaced. Keys of the document or of an
// entry that this version does not know are written back as they were. A
// change holds the file's lock from its read to its write, so records from
// several processes or threads (each with its own store value) all count.

#include "SorvikCore/Models/CleanupLifetimeStats.h"
#include "SorvikCore/Safety/StoreUpdate.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace sorvik {

class StoreFileLock;

class CleanupHistoryStore {
 public:
  // Without a file: "cleanup-history.json" in the application's data folder
  // ("$XDG_DATA_HOME/Velmora/Sorvik"). Nothing is read or created here.
  explicit CleanupHistoryStore(std::optional<std::filesystem::path> fileURL = std::nullopt);

  static std::filesystem::path defaultFileURL();

  const std::filesystem::path& fileURL() const { return fileURL_; }

  CleanupLifetimeStats load() const;

  // Adds the cleanup (negative counts taken as 0) to the totals, which stop
  // at the largest 64-bit value, and puts its entry first, keeping 100.
  StoreUpdate<CleanupLifetimeStats> recordCleanup(std::string_view module, int64_t itemCount,
                                                  int64_t reclaimedBytes, std::string_view summary) const;
  // Records the moment and the score (limited to 0...100); totals and
  // entries stay as they are.
  StoreUpdate<CleanupLifetimeStats> recordSmartScan(int healthScore) const;

 private:
  struct Reading;
  Reading read() const;
  StoreUpdate<CleanupLifetimeStats> save(Reading reading, const StoreFileLock& lock) const;

  std::filesystem::path fileURL_;
};

}  // namespace sorvik
