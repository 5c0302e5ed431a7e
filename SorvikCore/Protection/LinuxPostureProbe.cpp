/*
 * Collects the protection facts of a Linux system by reading files below a given root.
 * readThisSystem resolves the home folder, its device number and the mount table, then hands them
 * to read, which runs the separate checks and fills one LinuxPostureFacts. Paths go through under,
 * so the same code works on "/" and on a copy of the tree elsewhere. What cannot be read mostly
 * counts as absent or off, so a negative fact does not prove that the protection is missing. The
 * text parsers take plain strings and touch no files.
 */
#include "SorvikCore/Protection/LinuxPostureProbe.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace sorvik::LinuxPostureProbe {
namespace {

// Four MiB, the limit handed to readWholeFile throughout. The ClamAV databases are not read that
// way; just their first bytes are fetched.
constexpr size_t smallFileLimit = 4 * 1'048'576;
constexpr std::string_view secureBootVariable =
    "sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c";

// Leading slashes are dropped so that an absolute path such as /etc/nftables.conf lands below the
// root instead of naming the real one.
std::string under(const std::string& root, std::string_view relative) {
  while (relative.starts_with('/')) {
    relative.remove_prefix(1);
  }
  return vorn::appendingPathComponent(root, relative);
}

// Kernel files usually end in a newline, so their values must be trimmed before an exact
// comparison. The result points into the caller's text.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// lstat looks at the link itself, so a link counts even when its target does not exist. Unit links
// in .wants folders often hold absolute targets, which need not resolve when the root is another
// folder.
bool isPresent(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// readdir gives no fixed order, and automaticUpdates needs the files by name because later
// settings override earlier ones. A folder that cannot be opened gives an empty list.
std::vector<std::string> sortedNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* directory = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(directory)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") {
        names.emplace_back(name);
      }
    }
    ::closedir(directory);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool secureBootEnabled(const std::string& root) {
  // Four bytes of attributes, then the value: 1 when Secure Boot is on.
  const std::optional<std::string> variable = vorn::readWholeFile(under(root, secureBootVariable), smallFileLimit);
  // The size test comes first, so a short variable is off and index 4 is not read past its end.
  return variable && variable->size() >= 5 && (*variable)[4] == '\x01';
}

// Either system is enough. SELinux in permissive mode reports 0 and does not count.
bool mandatoryAccessControl(const std::string& root) {
  const std::optional<std::string> apparmor =
      vorn::readWholeFile(under(root, "sys/module/apparmor/parameters/enabled"), smallFileLimit);
  if (apparmor && trimmed(*apparmor) == "Y") {
    return true;
  }
  const std::optional<std::string> selinux = vorn::readWholeFile(under(root, "sys/fs/selinux/enforce"), smallFileLimit);
  return selinux && trimmed(*selinux) == "1";
}

// The last ENABLED= line decides. A commented line starts with "#" after trimming and so does not
// match.
bool ufwEnabled(const std::string& root) {
  const std::optional<std::string> configuration = vorn::readWholeFile(under(root, "etc/ufw/ufw.conf"), smallFileLimit);
  if (!configuration) {
    return false;
  }
  bool enabled = false;
  std::string_view text = *configuration;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    if (line.starts_with("ENABLED=")) {
      line.remove_prefix(8);
      // Strips one pair of equal quotes. The length test keeps a lone quote from being taken for
      // both ends, which would make size() - 2 wrap around.
      if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front()) {
        line = line.substr(1, line.size() - 2);
      }
      enabled = line == "yes" || line == "YES" || line == "Yes";
    }
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return enabled;
}

// Whether a unit is wanted by any target of the system's own unit folder.
bool unitEnabled(const std::string& root, std::string_view unit) {
  // Enabling a unit puts a link into a folder such as multi-user.target.wants. Looking for that
  // link avoids asking systemd, and tells whether the unit starts with the system, not whether it
  // runs now.
  const std::string folder = under(root, "etc/systemd/system");
  for (const std::string& name : sortedNames(folder)) {
    if (name.ends_with(".wants") &&
        isPresent(vorn::appendingPathComponent(vorn::appendingPathComponent(folder, name), unit))) {
      return true;
    }
  }
  return false;
}

// The configuration with its `include` statements replaced by the files
// they name (inside the root, a few levels deep).
std::string expandedNftables(const std::string& root, const std::string& file, int depth) {
  const std::optional<std::string> text = vorn::readWholeFile(under(root, file), smallFileLimit);
  // The main file has depth 0, so files down to depth 4 are expanded. The limit also ends the
  // recursion when files include each other.
  if (!text || depth > 4) {
    return {};
  }
  std::string expanded;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const std::string_view content = trimmed(line);
    // The include line itself is not copied to the result, whether or not its files are found.
    if (content.starts_with("include")) {
      const size_t open = content.find('"');
      const size_t close = open == std::string_view::npos ? open : content.find('"', open + 1);
      if (close != std::string_view::npos) {
        // The text between the quotes: open and close are the positions of the quotes themselves,
        // hence + 1 and - 1.
        std::string pattern(content.substr(open + 1, close - open - 1));
        if (!pattern.starts_with('/')) {
          pattern = "/etc/" + pattern;
        }
        glob_t matches{};
        if (::glob(under(root, pattern).c_str(), 0, nullptr, &matches) == 0) {
          for (size_t index = 0; index < matches.gl_pathc; ++index) {
            std::string found = matches.gl_pathv[index];
            // glob returns paths with the root in front, and the nested call adds the root again.
            // So it is cut off first: with root /tmp/t, /tmp/t/etc/a.nft becomes /etc/a.nft. For
            // "/" nothing needs cutting, as under drops the leading slash.
            if (root != "/" && found.starts_with(root)) {
              found.erase(0, root.size());
            }
            expanded += expandedNftables(root, found, depth + 1);
            expanded += '\n';
          }
        }
        ::globfree(&matches);
      }
    } else {
      expanded.append(line);
      expanded.push_back('\n');
    }
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  return expanded;
}

// The daily database can exist as .cvd or .cld, and both may lie there at once. The higher version
// wins; on a tie the first one read stays.
std::optional<ClamAVSignatures> clamAVSignatures(const std::string& root) {
  std::optional<ClamAVSignatures> newest;
  // Starts below zero so that any version parsed, even 0, replaces it.
  long newestVersion = -1;
  for (const char* name : {"var/lib/clamav/daily.cvd", "var/lib/clamav/daily.cld"}) {
    char header[512];
    FILE* file = std::fopen(under(root, name).c_str(), "rbe");
    if (file == nullptr) {
      continue;
    }
    // fread may deliver fewer bytes and adds no terminator, so the view built from the buffer must
    // be limited to the count read.
    const size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    std::optional<ClamAVSignatures> parsed = parseClamAVHeader(std::string_view(header, read));
    if (!parsed) {
      continue;
    }
    // parseClamAVHeader accepts digits alone as the version, so strtol reads the whole text.
    // Comparing numbers matters, since as text "9999" would sort after "10000".
    const long version = std::strtol(parsed->version.c_str(), nullptr, 10);
    if (version > newestVersion) {
      newestVersion = version;
      newest = std::move(parsed);
    }
  }
  return newest;
}

// The checks run from the outside in: no APT folder means the question does not apply, and without
// the unattended-upgrade program the settings have no effect, so they are not read.
AutomaticUpdates automaticUpdates(const std::string& root) {
  if (!isPresent(under(root, "etc/apt"))) {
    return AutomaticUpdates::notAnAptSystem;
  }
  if (!isPresent(under(root, "usr/bin/unattended-upgrade"))) {
    return AutomaticUpdates::off;
  }
  std::vector<std::string> configurations;
  const std::string parts = under(root, "etc/apt/apt.conf.d");
  // The order of the list matters, because the last setting found wins. APT reads the parts by
  // name and then apt.conf, so apt.conf is appended after this loop.
  for (const std::string& name : sortedNames(parts)) {
    if (std::optional<std::string> text =
            vorn::readWholeFile(vorn::appendingPathComponent(parts, name), smallFileLimit)) {
      configurations.push_back(*std::move(text));
    }
  }
  if (std::optional<std::string> text = vorn::readWholeFile(under(root, "etc/apt/apt.conf"), smallFileLimit)) {
    configurations.push_back(*std::move(text));
  }
  return unattendedUpgradesEnabled(configurations) ? AutomaticUpdates::on : AutomaticUpdates::off;
}

// Walks down through the devices this one is built on. A logical volume on an encrypted partition
// has a uuid starting with "LVM-", but its slave's starts with "CRYPT-", so the volume counts. One
// encrypted device below is enough, and the depth limit bounds the recursion.
bool deviceIsEncrypted(const std::string& deviceFolder, int depth) {
  if (depth > 8) {
    return false;
  }
  if (const std::optional<std::string> uuid =
          vorn::readWholeFile(vorn::appendingPathComponent(deviceFolder, "dm/uuid"), smallFileLimit)) {
    if (trimmed(*uuid).starts_with("CRYPT-")) {
      return true;
    }
  }
  const std::string slaves = vorn::appendingPathComponent(deviceFolder, "slaves");
  for (const std::string& name : sortedNames(slaves)) {
    if (deviceIsEncrypted(vorn::appendingPathComponent(slaves, name), depth + 1)) {
      return true;
    }
  }
  return false;
}

// sysfs names block devices by number, so major 8 and minor 1 lead to dev/block/8:1 below the
// sysfs root.
std::string deviceFolder(const std::string& sysRoot, dev_t device) {
  return vorn::appendingPathComponent(sysRoot, "dev/block/" + std::to_string(major(device)) + ":" +
                                                   std::to_string(minor(device)));
}

// The mount whose point is the deepest one holding `path`.
const MountInfoEntry* mountHolding(const std::vector<MountInfoEntry>& mounts, const std::string& path) {
  const MountInfoEntry* best = nullptr;
  for (const MountInfoEntry& entry : mounts) {
    // The longest mount point holding the path is the deepest. With >= the later of two entries
    // for one mount point wins, as a later mount covers the earlier one. The result points into
    // mounts and is valid as long as that list is unchanged.
    if (vorn::pathLiesUnder(path, entry.mountPoint) &&
        (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size())) {
      best = &entry;
    }
  }
  return best;
}

bool homeOnEncryptedDisk(const std::string& root, const std::string& home, dev_t homeDevice,
                         const std::vector<MountInfoEntry>& mounts) {
  const std::string sysRoot = under(root, "sys");
  // When sysfs knows the device number, its answer is final and the mount table is not consulted.
  if (isPresent(deviceFolder(sysRoot, homeDevice))) {
    return blockDeviceIsEncrypted(sysRoot, homeDevice);
  }
  // A file system without a block device of its own (btrfs, eCryptfs):
  // the mount table names what lies below it.
  const MountInfoEntry* mount = mountHolding(mounts, home);
  if (mount == nullptr) {
    return false;
  }
  if (mount->fileSystemType == "ecryptfs") {
    return true;
  }
  struct stat source {};
  // stat follows links such as those in /dev/mapper. st_rdev below is the device the node stands
  // for; st_dev would be the file system the node lies in.
  if (mount->source.starts_with("/dev/") && ::stat(under(root, mount->source).c_str(), &source) == 0 &&
      S_ISBLK(source.st_mode)) {
    return blockDeviceIsEncrypted(sysRoot, source.st_rdev);
  }
  return false;
}

}  // namespace

std::string selectedLockdownMode(std::string_view text) {
  const size_t open = text.find('[');
  const size_t close = open == std::string_view::npos ? open : text.find(']', open);
  if (close == std::string_view::npos) {
    // Without a bracketed word the mode counts as "none", the same value LinuxPostureFacts starts
    // with.
    return "none";
  }
  // For "none [integrity] confidentiality" the brackets are at 5 and 15, so 9 characters from
  // position 6 are taken: "integrity".
  return std::string(text.substr(open + 1, close - open - 1));
}

// A search through the text, not a full parse: a chain counts when it names the input hook and
// holds the word drop or reject, be it as policy or in a single rule.
bool filtersIncomingTraffic(std::string_view configuration) {
  // Comments out, then every chain block looked at by itself.
  std::string text;
  bool inComment = false;
  for (const char c : configuration) {
    if (c == '#') {
      inComment = true;
    } else if (c == '\n') {
      // Reset before the character is copied, so the newline that ends a comment still becomes a
      // space and keeps the words on both sides apart.
      inComment = false;
    }
    if (!inComment) {
      text.push_back(c == '\t' || c == '\n' || c == '\r' || c == ';' ? ' ' : c);
    }
  }
  const auto isWordCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  // Whole words count, so a chain or set named "dropped" or "no-drop" is not taken for a verdict.
  const auto hasWord = [&](std::string_view block, std::string_view word) {
    for (size_t at = block.find(word); at != std::string_view::npos; at = block.find(word, at + 1)) {
      const bool startsWord = at == 0 || !isWordCharacter(block[at - 1]);
      const bool endsWord = at + word.size() == block.size() || !isWordCharacter(block[at + word.size()]);
      if (startsWord && endsWord) {
        return true;
      }
    }
    return false;
  };
  for (size_t at = text.find("chain"); at != std::string::npos; at = text.find("chain", at + 1)) {
    if (at > 0 && isWordCharacter(text[at - 1])) {
      continue;
    }
    const size_t open = text.find('{', at);
    if (open == std::string::npos) {
      break;
    }
    // Counts braces because rules can hold sets such as { 22, 80 }, whose closing brace must not
    // end the chain. The loop starts on the opening brace, so depth is 1 after its first step. A
    // block left open runs to the end of the text.
    int depth = 0;
    size_t close = open;
    for (; close < text.size(); ++close) {
      depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
      if (depth == 0) {
        break;
      }
    }
    std::string block = text.substr(open, close - open);
    // "hook  input" with any spacing.
    std::string collapsed;
    for (const char c : block) {
      if (c != ' ' || (collapsed.empty() || collapsed.back() != ' ')) {
        collapsed.push_back(c);
      }
    }
    // Both conditions must hold in the same block: a drop in a forward chain says nothing about
    // incoming traffic.
    if (collapsed.find("hook input") != std::string::npos &&
        (hasWord(collapsed, "drop") || hasWord(collapsed, "reject"))) {
      return true;
    }
  }
  return false;
}

std::optional<ClamAVSignatures> parseClamAVHeader(std::string_view header) {
  if (!header.starts_with("ClamAV-VDB:")) {
    return std::nullopt;
  }
  // Cuts the view at the first NUL byte, if there is one, so that binary data behind the header
  // does not get into the last field.
  header = header.substr(0, header.find('\0'));
  std::vector<std::string_view> fields;
  while (true) {
    const size_t end = header.find(':');
    fields.push_back(header.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    header.remove_prefix(end + 1);
  }
  // The magic word is field 0, which puts the version at index 2 and the build time in seconds at
  // index 8, so at least nine fields are needed.
  if (fields.size() < 9) {
    return std::nullopt;
  }
  const std::string_view version = trimmed(fields[2]);
  const std::string_view seconds = trimmed(fields[8]);
  long long builtAt = 0;
  const auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), builtAt);
  const bool digits = !version.empty() && std::all_of(version.begin(), version.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
  // Comparing end with the end of the text rejects trailing characters: "12x" parses as 12 but
  // stops one short. A number too large for long long arrives as an error.
  if (!digits || error != std::errc() || end != seconds.data() + seconds.size()) {
    return std::nullopt;
  }
  return ClamAVSignatures{std::string(version), vorn::dateFromTimeInterval(static_cast<double>(builtAt))};
}

// The texts must come in the order APT reads them, because each complete setting overrides the one
// before: "1" followed by "0" in a later file gives off.
bool unattendedUpgradesEnabled(const std::vector<std::string>& aptConfigurations) {
  bool enabled = false;
  constexpr std::string_view key = "APT::Periodic::Unattended-Upgrade";
  for (const std::string& configuration : aptConfigurations) {
    std::string_view text = configuration;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      const std::string_view line = trimmed(text.substr(0, end));
      // The character behind the key must be a space or a quote, so a longer option name that
      // starts the same way does not match. The size test comes before that character is read.
      if (line.starts_with(key) && line.size() > key.size() && (line[key.size()] == ' ' || line[key.size()] == '"')) {
        const size_t open = line.find('"');
        const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (close != std::string_view::npos) {
          const std::string_view value = line.substr(open + 1, close - open - 1);
          // "1" and "7" switch it on, "0" and an empty value off. A line without a closed pair of
          // quotes leaves the earlier setting alone.
          enabled = value == "always" || (!value.empty() && value != "0" &&
                                          std::all_of(value.begin(), value.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; }));
        }
      }
      if (end == std::string_view::npos) {
        break;
      }
      text.remove_prefix(end + 1);
    }
  }
  return enabled;
}

bool blockDeviceIsEncrypted(const std::string& sysRoot, dev_t device) {
  return deviceIsEncrypted(deviceFolder(sysRoot, device), 0);
}

LinuxPostureFacts read(const std::string& root, const std::string& homeDirectory, dev_t homeDevice,
                       const std::vector<MountInfoEntry>& mounts) {
  LinuxPostureFacts facts;
  facts.secureBootEnabled = secureBootEnabled(root);
  // If the lockdown file cannot be read, the mode keeps its default of "none".
  if (const std::optional<std::string> lockdown =
          vorn::readWholeFile(under(root, "sys/kernel/security/lockdown"), smallFileLimit)) {
    facts.lockdownMode = selectedLockdownMode(*lockdown);
  }
  facts.mandatoryAccessControl = mandatoryAccessControl(root);
  facts.homeOnEncryptedDisk = homeOnEncryptedDisk(root, homeDirectory, homeDevice, mounts);
  // The first match is reported, and firewall stays empty if none fits. ufw and firewalld count by
  // being enabled, but the nftables service merely loads a rule file, so that file must also
  // filter incoming traffic. It is read only after the unit is found enabled.
  if (ufwEnabled(root)) {
    facts.firewall = "ufw";
  } else if (unitEnabled(root, "firewalld.service")) {
    facts.firewall = "firewalld";
  } else if (unitEnabled(root, "nftables.service") &&
             filtersIncomingTraffic(expandedNftables(root, "/etc/nftables.conf", 0))) {
    facts.firewall = "nftables";
  }
  facts.clamAV = clamAVSignatures(root);
  facts.automaticUpdates = automaticUpdates(root);
  return facts;
}

LinuxPostureFacts readThisSystem(const std::string& root, const std::string& homeDirectory) {
  // Links are resolved first because mountHolding compares the path with mount points as text; a
  // home reached through a link could otherwise match the wrong mount. If resolving fails, the
  // path is used as given.
  const std::string home = vorn::realPath(homeDirectory).value_or(homeDirectory);
  struct stat status {};
  const dev_t device = ::stat(home.c_str(), &status) == 0 ? status.st_dev : 0;
  // An unreadable mount table becomes an empty one, so the encryption check then rests on the
  // device number alone.
  return read(root, home, device, readMountInfo().value_or(std::vector<MountInfoEntry>{}));
}

}  // namespace sorvik::LinuxPostureProbe
