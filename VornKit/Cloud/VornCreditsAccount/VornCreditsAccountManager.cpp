/*
 * Stores the user's gateway token in JSON account files and resolves the gateway and portal
 * addresses. The constructor fixes which files take part. Each token operation then builds its key
 * from the current gateway base, takes fileLock_, lets settleEarlierFile run first and only then
 * goes through the files, because the list from filesToRead depends on what was settled. The only
 * state that changes after construction is earlierFileSettled_, and it is guarded by that lock.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"

#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/System/CurrentAppName.h"
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace vorn {
namespace {

// The result is a view into the caller's text, so that text must outlive it. Inner slashes stay:
// "//a/b/" becomes "a/b".
std::string_view withoutSlashesAtEnds(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

// Absent and whitespace-only candidates both give nothing, which lets resolvedGatewayURL fall
// through to its next source with one test.
std::optional<std::string> nonBlank(std::optional<std::string_view> candidate) {
  if (!candidate) {
    return std::nullopt;
  }
  const auto trimmed = unicode::trimmingWhitespace(*candidate);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and be
// dropped as if it were below 0x20. Bytes from 0x80 up are kept, so accented names survive, while
// "A\r\nB" becomes "AB".
std::string withoutControlCharacters(std::string_view text) {
  std::string cleaned;
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x20 && byte != 0x7F) {
      cleaned.push_back(character);
    }
  }
  return cleaned;
}

// `page` must begin with "/". The base loses its own slashes first, so exactly one separates the
// two, however the base was written.
std::optional<std::string> portalPage(std::string_view portalBase, std::string_view page) {
  std::string address(withoutSlashesAtEnds(portalBase));
  address += page;
  if (!webAddress::parse(address)) {
    return std::nullopt;
  }
  return address;
}

}  // namespace

VornCreditsAccountManager::Services VornCreditsAccountManager::platformServices() {
  return {VornHttpSession::shared(), UrlOpener::desktop(), {}};
}

// An explicit directory wins, then a chosen folder, then the default places.
// legacyBrannickDirectory counts only together with accountDirectory. Only the default places set
// earlierAccountFile_, so in the other two cases settleEarlierFile returns at once and nothing is
// carried over.
VornCreditsAccountManager::VornCreditsAccountManager(std::optional<std::filesystem::path> accountDirectory,
                                                     std::optional<std::filesystem::path> legacyBrannickDirectory,
                                                     std::optional<std::string> gatewayURLOverride, Services services)
    : gatewayURLOverride_(std::move(gatewayURLOverride)), services_(std::move(services)) {
  const char* fileName = creditsAccountFile::fileName;
  if (accountDirectory) {
    primaryAccountFile_ = *accountDirectory / fileName;
    if (legacyBrannickDirectory) {
      legacyAccountFile_ = *legacyBrannickDirectory / fileName;
    }
    return;
  }
  if (const std::optional<std::filesystem::path> chosen = chosenAccountFolder()) {
    primaryAccountFile_ = *chosen / fileName;
    return;
  }
  primaryAccountFile_ = ownFolderPath(OwnFolder::accountFile);
  legacyAccountFile_ = ownFolderPath(OwnFolder::olderSiblingAccountFile);
  earlierAccountFile_ = ownFolderPath(OwnFolder::earlierAccountFolder) / fileName;
}

const std::shared_ptr<VornCreditsAccountManager>& VornCreditsAccountManager::shared() {
  // A local static is initialised once even when several threads arrive together, so they all
  // share one fileLock_.
  static const auto manager =
      std::make_shared<VornCreditsAccountManager>(std::nullopt, std::nullopt, std::nullopt, platformServices());
  return manager;
}

// Nothing is remembered between calls, so a changed setting takes effect at the next one. With a
// blank override and VELMORA_API_URL set to " gw/ ", the override is skipped, trimming gives "gw/"
// and the result is "gw". Trimming has to come before the slashes are cut, or the trailing space
// would hide the slash.
std::string VornCreditsAccountManager::resolvedGatewayURL(std::optional<std::string_view> override,
                                                          const VornUserDefaults& defaults) {
  auto chosen = nonBlank(override);
  if (!chosen) {
    const char* environment = std::getenv("VELMORA_API_URL");
    chosen = nonBlank(environment == nullptr ? std::nullopt : std::optional<std::string_view>(environment));
  }
  if (!chosen) {
    const auto stored = defaults.string(gatewayURLDefaultsKey);
    chosen = nonBlank(stored ? std::optional<std::string_view>(*stored) : std::nullopt);
  }
  if (!chosen) {
    return std::string(defaultGatewayURL);
  }
  return std::string(withoutSlashesAtEnds(*chosen));
}

std::string VornCreditsAccountManager::currentAppHeader() {
  const VornBundle bundle = VornBundle::main();
  const std::string name = resolvedCurrentAppName(bundle, "Velmora");
  // The whole line is cleaned after joining, so the name and the version are both covered.
  const std::string version = VornAppVersion::current(bundle, "1.0.0", "100").shortVersion;
  // A header value never carries a line break or another control character.
  return withoutControlCharacters(name + "/" + version + " Linux");
}

std::optional<std::string> VornCreditsAccountManager::topUpURL(std::string_view portalBase, VornLanguage language) {
  return portalPage(portalBase, language == VornLanguage::tr ? "/kredi" : "/en/credits");
}

std::optional<std::string> VornCreditsAccountManager::budgetsURL(std::string_view portalBase, VornLanguage language) {
  return portalPage(portalBase, language == VornLanguage::tr ? "/kullanim" : "/en/usage");
}

// An empty text passes, as all_of holds for an empty range, so savedToken and saveToken test for
// emptiness separately.
bool VornCreditsAccountManager::isUsableToken(std::string_view token) {
  return std::all_of(token.begin(), token.end(), [](char character) {
    const auto byte = static_cast<unsigned char>(character);
    return byte >= 0x21 && byte <= 0x7E;
  });
}

std::string VornCreditsAccountManager::gatewayBase() const {
  return resolvedGatewayURL(gatewayURLOverride_ ? std::optional<std::string_view>(*gatewayURLOverride_)
                                                : std::nullopt);
}

// The gateway base is part of the key, so one file can hold tokens for several gateways. Switching
// the gateway neither uses nor overwrites the token of the previous one.
std::string VornCreditsAccountManager::tokenKey() const { return std::string(tokenKeyPrefix) + gatewayBase(); }

void VornCreditsAccountManager::settleEarlierFile() {
  if (!earlierAccountFile_ || earlierFileSettled_) {
    return;
  }
  // The shared file (or anything else at its place) decides: it is every
  // application's, and what it holds is never moved or removed here.
  struct stat status {};
  // lstat looks at the link itself, so even a symbolic link whose target is missing counts as
  // something at the shared place and stops the carry-over.
  if (::lstat(primaryAccountFile_.c_str(), &status) == 0) {
    earlierFileSettled_ = true;
    return;
  }
  const auto map = creditsAccountFile::readMap(*earlierAccountFile_);
  if (!map) {
    earlierFileSettled_ = true;  // nothing readable to carry over
    return;
  }
  try {
    // The whole map is written, so members other than the current gateway's token come along too.
    creditsAccountFile::persistPrivateMap(*map, primaryAccountFile_);
  } catch (const VornCreditsAccountFileError&) {
    return;  // tried again next time; meanwhile the earlier file still counts
  }
  // The earlier file stays as it is: once the shared file exists it is
  // never read again.
  earlierFileSettled_ = true;
}

// savedToken takes the first usable match, so this order is a precedence: the primary file wins
// over the mirror. A settled earlier file has to drop out, because clearLocalToken no longer
// touches it and its old token would otherwise sign the user in again.
std::vector<std::filesystem::path> VornCreditsAccountManager::filesToRead() const {
  std::vector<std::filesystem::path> files{primaryAccountFile_};
  if (earlierAccountFile_ && !earlierFileSettled_) {
    files.push_back(*earlierAccountFile_);
  }
  if (legacyAccountFile_) {
    files.push_back(*legacyAccountFile_);
  }
  return files;
}

// A file that is unreadable, lacks the key or holds a blank or unusable token does not end the
// search; the next file is tried. fileLock_ is not recursive, so this must not be called while it
// is held.
std::optional<std::string> VornCreditsAccountManager::savedToken() {
  const std::string key = tokenKey();
  const std::lock_guard guard(fileLock_);
  settleEarlierFile();
  for (const auto& file : filesToRead()) {
    const auto map = creditsAccountFile::readMap(file);
    if (!map) {
      continue;
    }
    const auto found = map->find(key);
    if (found == map->end()) {
      continue;
    }
    const auto token = unicode::trimmingWhitespace(found->second);
    if (!token.empty() && isUsableToken(token)) {
      // Copied because the view points into `map`, which ends with this loop pass.
      return std::string(token);
    }
  }
  return std::nullopt;
}

void VornCreditsAccountManager::saveToken(std::string_view givenToken) {
  const auto token = unicode::trimmingWhitespace(givenToken);
  // Such a token is ignored without an error, and what is already stored stays.
  if (token.empty() || !isUsableToken(token)) {
    return;
  }
  const std::string key = tokenKey();
  const std::lock_guard guard(fileLock_);
  settleEarlierFile();
  auto saveInto = [&](const std::filesystem::path& file) {
    // The file is read again and changed as a whole map, which keeps its other members. Nothing
    // readable there means starting from an empty map.
    auto map = creditsAccountFile::readMap(file).value_or(VornCreditsAccountMap{});
    const auto found = map.find(key);
    if (found != map.end() && found->second == token) {
      return;  // already saved: the file stays byte for byte as it is
    }
    map[key] = std::string(token);
    creditsAccountFile::persistPrivateMap(map, file);
  };
  // A failure here leaves the function before the mirror is touched, so the mirror never gets a
  // token that the primary file refused.
  saveInto(primaryAccountFile_);
  if (legacyAccountFile_) {
    // The mirror serves an older sibling; the suite reads the primary file,
    // which holds the token by now.
    try {
      saveInto(*legacyAccountFile_);
    } catch (const VornCreditsAccountFileError&) {
    }
  }
}

// Removes only the current gateway's token; other members, including tokens of other gateways, are
// written back.
void VornCreditsAccountManager::clearLocalToken() {
  const std::string key = tokenKey();
  const std::lock_guard guard(fileLock_);
  settleEarlierFile();
  // Never fails: a file that cannot be rewritten keeps its token, and the
  // caller sees that in savedToken().
  for (const auto& file : filesToRead()) {
    auto map = creditsAccountFile::readMap(file);
    // erase returns 0 when the key is absent, and such a file is not rewritten.
    if (!map || map->erase(key) == 0) {
      continue;
    }
    try {
      // Caught for each file separately, so one that cannot be written does not keep the token in
      // the others.
      creditsAccountFile::persistPrivateMap(*map, file);
    } catch (const VornCreditsAccountFileError&) {
    }
  }
}

}  // namespace vorn
