#pragma once
// Whether the application may read the user's private files everywhere.
// Linux has no such permission: outside a sandbox the answer is always yes,
// inside one (Flatpak, Snap) the probes show what the sandbox lets through.
// Blocks briefly (a few opens); called on the GUI thread.

#include <string>

namespace sorvik {

class FullDiskAccessCheck {
 public:
  virtual ~FullDiskAccessCheck() = default;
  virtual bool isGranted(const std::string& homeDirectory) const = 0;
};

// The full-disk-access probe list of this system, the system-wide probe
// included.
class LinuxFullDiskAccessCheck final : public FullDiskAccessCheck {
 public:
  bool isGranted(const std::string& homeDirectory) const override;
};

}  // namespace sorvik
