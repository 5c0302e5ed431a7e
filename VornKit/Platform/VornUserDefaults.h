#pragma once
// The per-user key-value store of an application (what other platforms call
// user defaults): one JSON object in "<config home>/Velmora/<application>/
// settings.json", keys as reverse-DNS strings ("com.velmora.preferredLanguage").
// The file is read once, kept in memory and written back atomically on every
// change. A missing file starts an empty store; a file that cannot be read is
// tried again on the next use and is never overwritten meanwhile. A damaged
// file is kept aside, never silently overwritten: one that holds no object of
// keys at all is moved aside and the store starts empty; damage inside one
// key's value or name (a byte that is not UTF-8, values nested past the
// bound, a fault of syntax inside its own brackets) costs that key alone,
// each key being read on its own. Such a file is copied aside when it is
// loaded, and the keys that could be read replace it: at once, or, when that
// write fails, at the next write, which keeps the copy first (never one
// without the other). Every write is judged first where it lands (a link
// at the file's name followed to the file it leads to, see
// DestinationCheck): a write refused there writes nothing.
// Safe to use from any thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

class VornUserDefaults {
 public:
  // Judges a write of `file` that lands at `destination` (writtenPlace: a
  // link at its name followed to a file, the links on its way resolved); an
  // error refuses the write and is returned, the file there left as it is.
  // The application installs its own rule for every store of the process
  // (setDestinationCheck); without one, a link at the file's name that
  // leads to a file is not written through (too_many_symbolic_link_levels).
  using DestinationCheck =
      std::function<std::error_code(const std::filesystem::path& file, const std::filesystem::path& destination)>;
  static void setDestinationCheck(DestinationCheck check);

  // `check`, when given, judges this store's writes in place of the
  // process's.
  explicit VornUserDefaults(std::filesystem::path file, DestinationCheck check = {});

  // The running application's store (see applicationName()); its file is
  // fixed on first use.
  static VornUserDefaults& standard();

  const std::filesystem::path& file() const { return file_; }

  // Nothing while the file cannot be read.
  std::optional<nlohmann::json> value(std::string_view key) const;
  // The value when it is a string.
  std::optional<std::string> string(std::string_view key) const;
  // The value when it is a boolean.
  std::optional<bool> boolean(std::string_view key) const;
  // The value when it is a number.
  std::optional<double> number(std::string_view key) const;

  // Stores the value and writes the file; the error of a failed write is
  // returned and the value stays set in memory for this run. While the file
  // cannot be read (or a damaged one cannot be moved aside) nothing is stored
  // or written, and that error is returned.
  std::error_code set(std::string_view key, nlohmann::json value);
  std::error_code remove(std::string_view key);

  // For a caller that must not wait on the disk (the GUI thread): the value
  // is stored in memory only, and every reader sees it at once; the file
  // follows at the next flush(), which the caller runs elsewhere. While the
  // file cannot be read nothing is stored, and that error is returned.
  std::error_code setInMemory(std::string_view key, nlohmann::json value);
  // Writes what setInMemory stored unless a write made since holds it
  // already: many changes in a row (a field typed into) cost one write, and
  // a write never puts an older state over a newer one. The error of the
  // write this call made; none when there was nothing left to write. The
  // store's readers do not wait for the write.
  std::error_code flush();

  // Where a damaged file was kept when it was loaded, if it was.
  std::optional<std::filesystem::path> damagedFileMovedTo() const;
  // How many keys of it were left out for damage when the others could be
  // read; 0 when nothing in it could be (or nothing was damaged).
  size_t damagedKeysLeftOut() const;

 private:
  // Reads the file unless it was read; the error when it could not be.
  std::error_code loadIfNeeded() const;
  // With writeMutex_ and mutex_ held.
  std::error_code writeLocked();
  // Writes `text` over the file: with writeMutex_ held, or with mutex_
  // while loading (when nothing else writes). A damaged file still at the
  // store's name is copied aside first, and `keptAside` set to the copy.
  std::error_code writeText(const std::string& text, std::optional<std::filesystem::path>& keptAside) const;

  // The error refusing a write at `destination`, by `check_` or the
  // process's check.
  std::error_code judge(const std::filesystem::path& destination) const;

  std::filesystem::path file_;
  DestinationCheck check_;
  // Taken before mutex_ by every write of the file, so writes land in turn.
  std::mutex writeMutex_;
  // Recursive: a write's judgement may word a refusal in the interface
  // language, which the running application's store itself holds.
  mutable std::recursive_mutex mutex_;
  // Changes stored in memory (under mutex_), and how many of them the file
  // holds (under writeMutex_).
  uint64_t changes_ = 0;
  uint64_t writtenChanges_ = 0;
  mutable bool loaded_ = false;
  mutable nlohmann::json values_ = nlohmann::json::object();
  mutable std::optional<std::filesystem::path> damagedMovedTo_;
  mutable size_t damagedKeysLeftOut_ = 0;
  // The file at the store's name is damaged and not yet kept aside (set
  // while loading, then under writeMutex_).
  mutable bool damagedFileInPlace_ = false;
};

}  // namespace vorn
