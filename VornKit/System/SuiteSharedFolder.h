#pragma once
// A folder in which the suite's applications leave each other files
// (command mailboxes, live status, live tiles), and how those files are
// written and read. Every sender is outside this process, so a file is
// judged before it is trusted: it is opened without following a link and
// must be a regular file of this user of at most `largestFileBytes`.
//
// The folder is the user's own: missing folders are made 0700; an existing
// one must be a real folder (never a link) owned by this user, and a writer
// narrows a looser one to 0700. Files are written 0600 through a temporary
// file renamed into place, so a reader sees the old file or the new one,
// never a part; they are not flushed to disk, being short-lived messages.
// Stateless apart from its path; safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Why a file of another application was not taken.
enum class SuiteFileRefusal {
  none,
  missing,         // nothing there
  unsafeFolder,    // the folder is a link, not a folder, or another user's
  notRegularFile,  // a link, a folder, a FIFO, a device or a socket
  foreignOwner,    // the file belongs to another user
  tooLarge,        // larger than SuiteSharedFolder::largestFileBytes
  unreadable,      // the system refused to read it
  malformed,       // not a record of the expected kind
  misaddressed,    // a command for another application
  stale,           // too old or from the future, or its publisher is gone
};

// One sentence for the user, in the language.
std::string suiteFileRefusalDescription(SuiteFileRefusal refusal, VornLanguage language);

struct SuiteFileRead {
  std::optional<std::string> contents;
  SuiteFileRefusal refusal = SuiteFileRefusal::none;  // `none` exactly when there are contents
};

class SuiteSharedFolder {
 public:
  static constexpr size_t largestFileBytes = size_t{1} << 20;

  explicit SuiteSharedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& path() const { return folder_; }

  // Makes the folder when needed and replaces `name` atomically; false when
  // the folder is unsafe or any step fails (nothing is then replaced).
  bool write(std::string_view name, std::string_view contents) const;
  // The judged contents, leaving the file in place.
  SuiteFileRead read(std::string_view name) const;
  // Takes the file out of the folder and reads it judged: it is first
  // renamed to a hidden name of its own, so a newer file written meanwhile
  // stays, then read and removed whatever the judgement (a refused file
  // leaves the folder too; a link goes, never what it leads to). Only a file
  // the system would not let this user read (`unreadable`) was never read:
  // it gets its name back, unless a newer file has taken it meanwhile.
  SuiteFileRead take(std::string_view name) const;
  // While `name` holds a file written less than `recent` ago (one a
  // listener is about to take), waits up to `grace` for it to go; true when
  // nothing (or nothing recent) is left there.
  bool awaitTaken(std::string_view name, std::chrono::milliseconds recent, std::chrono::milliseconds grace) const;
  // Removes the entry (a link itself, never its target); false when nothing
  // was removed.
  bool remove(std::string_view name) const;
  // The names of the entries that do not begin with ".", in listing order;
  // empty when the folder is missing or unsafe.
  std::vector<std::string> list() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace vorn
