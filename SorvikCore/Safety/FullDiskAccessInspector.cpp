/*
 * Turns a home directory into an ordered list of paths and tries to open them in turn until one
 * succeeds. The overloads form a chain: the home directory becomes a list, the list gets the real
 * open(2), and the loop decides.
 */
#include "SorvikCore/Safety/FullDiskAccessInspector.h"

#include <fcntl.h>
#include <unistd.h>

namespace sorvik::FullDiskAccessInspector {

std::vector<FullDiskAccessProbe> probeList(const std::string& homeDirectory, bool includeSystemProbe) {
  std::vector<FullDiskAccessProbe> probes;
  // When included, a readable /etc/fstab settles the answer before any path under the home folder
  // is tried.
  if (includeSystemProbe) {
    probes.push_back({"/etc/fstab", false});
  }
  probes.push_back({homeDirectory + "/.local/share/recently-used.xbel", false});
  probes.push_back({homeDirectory + "/.bash_history", false});
  probes.push_back({homeDirectory + "/.local/share", true});
  probes.push_back({homeDirectory, true});
  return probes;
}

// Whatever `open` returns from 0 up goes to the real ::close, so a substitute must hand out
// descriptors this may close.
bool isGranted(const std::vector<FullDiskAccessProbe>& probes, const OpenFunction& open) {
  for (const FullDiskAccessProbe& probe : probes) {
    // A probe only opens: O_NONBLOCK keeps a FIFO planted at a probed path
    // from stalling the caller, O_NOCTTY keeps a terminal from becoming ours.
    const int flags = probe.isDirectory ? O_RDONLY | O_DIRECTORY | O_CLOEXEC
                                        : O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int descriptor = open(probe.path.c_str(), flags);
    // Zero is a valid descriptor; any negative result counts as a failure, whatever errno says.
    if (descriptor >= 0) {
      ::close(descriptor);
      return true;
    }
  }
  // An empty list ends here too.
  return false;
}

bool isGranted(const std::vector<FullDiskAccessProbe>& probes) {
  // No mode argument is needed, since the flags never include O_CREAT.
  return isGranted(probes, [](const char* path, int flags) { return ::open(path, flags); });
}

bool isGranted(const std::string& homeDirectory, bool includeSystemProbe) {
  return isGranted(probeList(homeDirectory, includeSystemProbe));
}

}  // namespace sorvik::FullDiskAccessInspector
