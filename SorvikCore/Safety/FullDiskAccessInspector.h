#pragma once
// Whether the application may read private data everywhere, found out by
// trying to open a few protected files and folders: the first one that opens
// (and is closed at once, nothing read) answers yes; a missing item only
// moves on to the next. Linux has no such permission: outside a sandbox the
// last probe, the home folder itself, always opens; inside one (Flatpak,
// Snap) the probes show what the sandbox lets through. Stateless; at most
// five opens; safe from any thread.

#include <functional>
#include <string>
#include <vector>

namespace sorvik {

struct FullDiskAccessProbe {
  std::string path;
  bool isDirectory = false;  // opened as a folder, else as a file

  friend bool operator==(const FullDiskAccessProbe&, const FullDiskAccessProbe&) = default;
};

namespace FullDiskAccessInspector {

// open(2) as the probe uses it: a path and flags in, a descriptor or −1 out.
using OpenFunction = std::function<int(const char* path, int flags)>;

// The probes of this platform, files before folders. The home directory is
// joined by plain concatenation, so it is given without a trailing slash.
//   system-wide (only with includeSystemProbe): /etc/fstab
//   home + "/.local/share/recently-used.xbel", home + "/.bash_history"
//   folders: home + "/.local/share", home
std::vector<FullDiskAccessProbe> probeList(const std::string& homeDirectory, bool includeSystemProbe);

// True as soon as one probe opens, trying them in order; every descriptor
// opened is closed before the answer.
bool isGranted(const std::vector<FullDiskAccessProbe>& probes, const OpenFunction& open);
bool isGranted(const std::vector<FullDiskAccessProbe>& probes);

bool isGranted(const std::string& homeDirectory, bool includeSystemProbe);

}  // namespace FullDiskAccessInspector
}  // namespace sorvik
