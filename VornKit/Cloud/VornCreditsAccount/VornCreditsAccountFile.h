#pragma once
// The suite's shared account file, "account.json": one JSON object of text
// members, pretty-printed with sorted keys, that every application of the
// user reads and writes. Members this system does not know are kept.
//
// Writing is safe against other users: the folder must belong to the user,
// and is set to mode 0700 at every write (folders the write creates get it
// too); a folder of another user's is left as it is and the write refused.
// The new content goes into a temporary file created with mode 0600,
// exclusively and without following links, is flushed to disk and renamed
// over the file. Reading follows no link at the file itself and refuses
// anything but a regular file of reasonable size. Stateless; the caller
// serialises writes.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/ApplicationFolders.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace vorn {

using VornCreditsAccountMap = std::map<std::string, std::string>;

class VornCreditsAccountFileError : public std::runtime_error {
 public:
  enum class Kind { unsafeFolder, writeFailed };

  VornCreditsAccountFileError(Kind kind, std::filesystem::path file, std::string reason);

  Kind kind() const { return kind_; }
  const std::filesystem::path& file() const { return file_; }
  std::string localizedDescription(VornLanguage language) const;
  std::string localizedDescription() const;

 private:
  Kind kind_;
  std::filesystem::path file_;
  std::string reason_;
};

namespace creditsAccountFile {

inline constexpr const char* fileName = accountFileName;
inline constexpr size_t maximumFileBytes = 1 << 20;

// The map, or nothing when the file is missing, unreadable, not a regular
// file, or not an object of text members.
std::optional<VornCreditsAccountMap> readMap(const std::filesystem::path& file);

// The bytes written for a map.
std::string encodedMap(const VornCreditsAccountMap& map);

// Throws VornCreditsAccountFileError.
void persistPrivateMap(const VornCreditsAccountMap& map, const std::filesystem::path& file);

// True when the folder belongs to this user and no one else may write to it.
bool isPrivateFolder(const std::filesystem::path& folder);

}  // namespace creditsAccountFile
}  // namespace vorn
