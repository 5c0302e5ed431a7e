#pragma once
// What the running Linux system does to protect itself, read from the
// kernel's and the packages' own files below a root folder ("/" here; a
// fixture tree in tests), never from a tool that needs administrator
// rights: Secure Boot (the EFI variable) and the kernel lockdown mode,
// AppArmor or SELinux enforcement, LUKS encryption below the file system of
// the home folder (or an eCryptfs home), a firewall that starts with the
// system and filters incoming traffic (ufw enabled, firewalld enabled, or
// the nftables service enabled with an input chain that drops or rejects),
// ClamAV's signature version and build time, and whether APT installs
// updates unattended. Reads only; safe from any thread.

#include "SorvikCore/Platform/MountInfo.h"
#include "VornKit/Utilities/Date.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct ClamAVSignatures {
  std::string version;  // of the daily database
  vorn::Date builtAt;

  friend bool operator==(const ClamAVSignatures&, const ClamAVSignatures&) = default;
};

enum class AutomaticUpdates { notAnAptSystem, off, on };

struct LinuxPostureFacts {
  bool secureBootEnabled = false;
  std::string lockdownMode = "none";  // "none", "integrity" or "confidentiality"
  bool mandatoryAccessControl = false;  // AppArmor enabled or SELinux enforcing
  bool homeOnEncryptedDisk = false;
  std::optional<std::string> firewall;  // "ufw", "firewalld", "nftables"
  std::optional<ClamAVSignatures> clamAV;
  AutomaticUpdates automaticUpdates = AutomaticUpdates::notAnAptSystem;

  friend bool operator==(const LinuxPostureFacts&, const LinuxPostureFacts&) = default;
};

namespace LinuxPostureProbe {

// Everything at once. `homeDevice` is the device the home folder's file
// system reports; `mounts` the mount table, which names the device behind a
// file system whose own device number is not a block device (btrfs).
LinuxPostureFacts read(const std::string& root, const std::string& homeDirectory, dev_t homeDevice,
                       const std::vector<MountInfoEntry>& mounts);

// For this system's home folder: its device and the live mount table.
LinuxPostureFacts readThisSystem(const std::string& root, const std::string& homeDirectory);

// The selected mode of a lockdown file ("none [integrity] confidentiality").
std::string selectedLockdownMode(std::string_view text);

// Whether an nftables configuration has an input-hook chain that drops or
// rejects anything.
bool filtersIncomingTraffic(std::string_view nftablesConfiguration);

// The version and build time in a ClamAV database header
// ("ClamAV-VDB:<time>:<version>:<signatures>:<level>:<md5>:<sig>:<builder>:<seconds>").
std::optional<ClamAVSignatures> parseClamAVHeader(std::string_view header);

// Whether APT's configuration texts (in reading order) leave
// APT::Periodic::Unattended-Upgrade switched on.
bool unattendedUpgradesEnabled(const std::vector<std::string>& aptConfigurations);

// Whether the block device `device` or any device below it (sysfs
// `slaves`) is a dm-crypt mapping.
bool blockDeviceIsEncrypted(const std::string& sysRoot, dev_t device);

}  // namespace LinuxPostureProbe
}  // namespace sorvik
