#pragma once
// One application of a Flatpak installation, read from its folder
// "<installation>/app/<id>": the identifier from the active deployment's
// "metadata" ([Application] name), the name from its desktop entry, the
// version from the newest release its AppStream metainfo lists, the
// processor architecture from the deployment's folder ("current" links to
// "<arch>/<branch>"). Every file is read without marking it as accessed.
// A plain value; reading is safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct FlatpakApplication {
  std::string identifier;  // "org.example.Tool", as the metadata writes it
  std::string name;        // the desktop entry's Name, else the identifier's last label
  std::string version;     // the newest release in the metainfo, else "—"
  std::string machine;     // the deployment's architecture folder ("x86_64"), or empty
  std::string deployedFiles;  // "<folder>/current/active/files"
  std::string icon;           // the desktop entry's Icon, empty for none

  // "<folder>/current/active/metadata".
  static std::string metadataPath(const std::string& folder);
  // Whether the folder has the shape of an installed application (its
  // "current" entry exists), readable or not.
  static bool looksInstalled(const std::string& folder);
  // The metadata's text; nothing when it cannot be read.
  static std::optional<std::string> readMetadata(const std::string& folder);
  // The application that `metadata` of the folder describes; nothing when
  // it names none (no name, a blank one, or one with a "/").
  static std::optional<FlatpakApplication> fromMetadata(const std::string& folder, std::string_view metadata);
  static std::optional<FlatpakApplication> read(const std::string& folder);

  // The installations the system adds to its own in `configFolder`
  // ("/etc/flatpak/installations.d"): the "Path" of every
  // "[Installation "<id>"]" group of its "*.conf" files, files in name
  // order, absolute paths only, each once.
  static std::vector<std::string> configuredInstallations(const std::string& configFolder);
};

// The version of the first <release> element of an AppStream document.
std::optional<std::string> firstReleaseVersion(std::string_view metainfo);

}  // namespace sorvik
