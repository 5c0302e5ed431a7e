#pragma once
// Applications built in a temporary folder for the application-engine
// tests: Mach-O headers (thin and universal), bundles with their
// Info.plist, Flatpak installations, AppImages and desktop entries.

#include "SorvikCore/Uninstaller/AppLocationProfile.h"
#include "support/TemporaryFolder.h"
#include "support/WorkingFolderScope.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik::testing {

constexpr uint32_t cpuX86 = 7;
constexpr uint32_t cpuX86_64 = 0x01000007;
constexpr uint32_t cpuArm64 = 0x0100000C;
constexpr uint32_t cpuArm64_32 = 0x0200000C;
constexpr uint32_t cpuPowerPC = 18;

inline void appendWord(std::string& bytes, uint32_t value, bool bigEndian) {
  for (int index = 0; index < 4; ++index) {
    const int shift = bigEndian ? 8 * (3 - index) : 8 * index;
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

struct Slice {
  uint32_t cpuType;
  uint32_t size;
};

// A universal header as stored (CA FE BA BE, big-endian fields), or, with
// `byteSwapped`, with the bytes BE BA FE CA and little-endian fields.
inline std::string universalHeader(const std::vector<Slice>& slices, bool byteSwapped = false,
                                   std::optional<uint32_t> announced = std::nullopt) {
  const bool bigEndian = !byteSwapped;
  std::string bytes;
  appendWord(bytes, 0xCAFEBABE, bigEndian);
  appendWord(bytes, announced.value_or(static_cast<uint32_t>(slices.size())), bigEndian);
  uint32_t offset = 4096;
  for (const Slice& slice : slices) {
    appendWord(bytes, slice.cpuType, bigEndian);
    appendWord(bytes, 0, bigEndian);  // subtype
    appendWord(bytes, offset, bigEndian);
    appendWord(bytes, slice.size, bigEndian);
    appendWord(bytes, 14, bigEndian);  // alignment
    offset += slice.size;
  }
  return bytes;
}

// A 64-bit Mach-O header for one architecture, little-endian as stored.
inline std::string thinHeader(uint32_t cpuType, bool bigEndian = false) {
  std::string bytes;
  appendWord(bytes, 0xFEEDFACF, bigEndian);
  appendWord(bytes, cpuType, bigEndian);
  appendWord(bytes, 3, bigEndian);
  bytes.append(20, '\0');
  return bytes;
}

// The first 64 bytes of an ELF file for `machine` (EM_*).
inline std::string elfHeader(uint16_t machine, bool bigEndian = false, bool sixtyFourBit = true) {
  std::string bytes = "\x7f" "ELF";
  bytes.push_back(sixtyFourBit ? 2 : 1);
  bytes.push_back(bigEndian ? 2 : 1);
  bytes.push_back(1);
  bytes.append(9, '\0');
  bytes.push_back(2);  // e_type: executable
  bytes.push_back(0);
  if (bigEndian) {
    bytes.push_back(static_cast<char>(machine >> 8));
    bytes.push_back(static_cast<char>(machine & 0xFF));
  } else {
    bytes.push_back(static_cast<char>(machine & 0xFF));
    bytes.push_back(static_cast<char>(machine >> 8));
  }
  bytes.resize(64, '\0');
  return bytes;
}

inline std::string xmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char character : text) {
    switch (character) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      default:
        escaped.push_back(character);
    }
  }
  return escaped;
}

// An XML property list with a dictionary of texts.
inline std::string infoPlist(const std::map<std::string, std::string>& keys) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : keys) {
    text += "  <key>" + xmlEscaped(key) + "</key>\n  <string>" + xmlEscaped(value) + "</string>\n";
  }
  return text + "</dict>\n</plist>\n";
}

// A bundle at `relative` with an Info.plist of `keys` and, when
// `executable` is given, "Contents/MacOS/<CFBundleExecutable>" holding it.
inline std::filesystem::path writeBundle(const TemporaryFolder& folder, const std::filesystem::path& relative,
                                         const std::map<std::string, std::string>& keys,
                                         std::optional<std::string> executable = std::nullopt) {
  folder.writeFile(relative / "Contents/Info.plist", infoPlist(keys));
  if (executable) {
    const auto name = keys.find("CFBundleExecutable");
    folder.writeFile(relative / "Contents/MacOS" / (name == keys.end() ? "main" : name->second), *executable);
  }
  return folder / relative;
}

struct FlatpakFixture {
  std::string identifier;
  std::string name;                    // desktop entry Name; none when empty
  std::optional<std::string> version;  // metainfo release
  std::string machine = "x86_64";
  std::string payload = std::string(10000, 'x');  // files/bin/<command>
  std::string icon = {};                          // the entry's Icon; none when empty
};

// "<installation>/app/<id>" deployed as Flatpak deploys it: "current" links
// to "<arch>/stable", "active" to the commit folder.
inline std::filesystem::path writeFlatpak(const TemporaryFolder& folder, const std::filesystem::path& installation,
                                          const FlatpakFixture& app) {
  const std::filesystem::path appFolder = installation / "app" / app.identifier;
  const std::filesystem::path deploy = appFolder / app.machine / "stable" / "0123abcd";
  const std::string command = "tool";
  folder.writeFile(deploy / "metadata", "[Application]\nname=" + app.identifier + "\nruntime=org.example.Platform/" +
                                            app.machine + "/1\ncommand=" + command + "\n");
  folder.writeFile(deploy / "files/bin" / command, app.payload);
  if (!app.name.empty()) {
    folder.writeFile(deploy / "files/share/applications" / (app.identifier + ".desktop"),
                     "[Desktop Entry]\nType=Application\nName=" + app.name + "\nName[tr]=Yerel\nExec=" + command +
                         "\n" + (app.icon.empty() ? std::string() : "Icon=" + app.icon + "\n"));
  }
  if (app.version) {
    folder.writeFile(deploy / "files/share/metainfo" / (app.identifier + ".metainfo.xml"),
                     "<?xml version=\"1.0\"?>\n<component type=\"desktop-application\">\n  <id>" + app.identifier +
                         "</id>\n  <releases>\n    <release version=\"" + *app.version +
                         "\" date=\"2024-01-02\"/>\n    <release version=\"0.1\" date=\"2020-01-01\"/>\n"
                         "  </releases>\n</component>\n");
  }
  std::filesystem::create_directory_symlink("0123abcd", folder / appFolder / app.machine / "stable" / "active");
  std::filesystem::create_directory_symlink(app.machine + "/stable", folder / appFolder / "current");
  return folder / appFolder;
}

// A program at `relative`: an x86-64 ELF header and `payload`, executable.
inline std::filesystem::path writeProgram(const TemporaryFolder& folder, const std::filesystem::path& relative,
                                          const std::string& payload = {}) {
  const std::filesystem::path path = folder.writeFile(relative, elfHeader(EM_X86_64) + payload);
  std::filesystem::permissions(path, std::filesystem::perms(0755));
  return path;
}

// An installed package of the Debian package database below `root`
// ("<root>/var/lib/dpkg/info/<package>.list") listing `paths`.
inline void writeDebianPackage(const TemporaryFolder& folder, const std::filesystem::path& root,
                               const std::string& package, const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    list += path + "\n";
  }
  folder.writeFile(root / "var/lib/dpkg/info" / (package + ".list"), list);
}

// The folders of a Linux home at `home`, its system's places (desktop
// entries, Flatpak installations and the list of further ones, the package
// database) below `system`, so that nothing of the machine's own is read.
inline LinuxApplicationFolders fixtureSystemFolders(const std::string& home, const std::filesystem::path& system) {
  LinuxApplicationFolders folders = LinuxApplicationFolders::defaults(home);
  folders.systemDataFolders = {(system / "usr/share").string()};
  folders.systemFlatpakInstallations = {(system / "var/lib/flatpak").string()};
  folders.flatpakInstallationsConfigFolder = (system / "etc/flatpak/installations.d").string();
  folders.packageDatabaseRoot = system.string();
  return folders;
}

// Sets the access time of `path` (links not followed) to `secondsAgo` ago.
inline void setAccessedSecondsAgo(const std::filesystem::path& path, int64_t secondsAgo) {
  timespec times[2]{};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= secondsAgo;
  times[1].tv_nsec = UTIME_OMIT;
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Sets both times of every file and folder below `path` (and its own) to
// `secondsAgo` ago.
inline void ageTree(const std::filesystem::path& path, int64_t secondsAgo) {
  timespec times[2]{};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= secondsAgo;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
    return;
  }
  for (auto entry = std::filesystem::recursive_directory_iterator(path, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    ::utimensat(AT_FDCWD, entry->path().c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
}

}  // namespace sorvik::testing
