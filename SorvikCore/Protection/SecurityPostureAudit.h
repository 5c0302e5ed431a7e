#pragma once
// The five protections of the running system as posture items, in a fixed
// order: "sip", "gatekeeper", "filevault", "firewall", "xprotect". On the
// system this was first made for they come from four tools' text output
// (searched for marker phrases) and XProtect's version; here the ids stay
// and the items say what is really checked: Secure Boot with the kernel
// lockdown, AppArmor or SELinux, LUKS below the home folder, a firewall
// (ufw, firewalld, nftables), and ClamAV's signatures where installed,
// else unattended updates. Nothing fails: what cannot be read gives an
// item's fallback state. Every text is given in English and Turkish. Safe
// from any thread.

#include "SorvikCore/Protection/LinuxPostureProbe.h"
#include "SorvikCore/Protection/SecurityPostureItem.h"
#include "VornKit/Utilities/Date.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::SecurityPostureAudit {

// Runs a tool by absolute path and gives "stdout\nstderr", or "" when it is
// not an executable file or cannot be started.
using CommandRunner = std::function<std::string(const std::string& tool, const std::vector<std::string>& arguments)>;

// The real runner: never through a shell; a tool still running after
// `timeLimit` is ended (with its process group) and counts as silent.
std::string runQuietCommand(const std::string& tool, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeLimit = std::chrono::seconds(20));

struct ToolOutputs {
  std::string integrity;   // csrutil status
  std::string assessment;  // spctl --status
  std::string encryption;  // fdesetup status
  std::string firewall;    // socketfilterfw --getglobalstate
};

// The marker rules over the tools' outputs and XProtect's "Info.plist"
// bytes (nothing when the file cannot be read).
std::vector<SecurityPostureItem> itemsFromToolOutputs(const ToolOutputs& outputs,
                                                      const std::optional<std::string>& xprotectInfoPlist);

// The four tools at once through `runner`, then XProtect's version.
std::vector<SecurityPostureItem> auditWithTools(const CommandRunner& runner,
                                                const std::string& xprotectInfoPlistPath);

// Signatures older than this give a warning.
inline constexpr int64_t freshSignatureDays = 7;

std::vector<SecurityPostureItem> itemsFromLinuxFacts(const LinuxPostureFacts& facts, vorn::Date now);

}  // namespace sorvik::SecurityPostureAudit
