/*
 * Turns raw facts about the system's protections into five posture items, by one of two roads.
 * auditWithTools starts four command-line tools at once, collects their text and passes it with
 * the XProtect file to itemsFromToolOutputs, which looks for marker phrases; itemsFromLinuxFacts
 * takes facts already gathered and runs nothing itself. Both roads share the small status helpers,
 * so a protection that is on or off gets the same wording and state on either system. The item
 * builders keep no state between calls.
 */
#include "SorvikCore/Protection/SecurityPostureAudit.h"

#include "SorvikCore/Protection/TimeLimitedToolRun.h"
#include "SorvikCore/SystemJunk/PropertyList.h"
#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornToolStop.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <future>

namespace sorvik::SecurityPostureAudit {
namespace {

using Text = vorn::VornBilingualText;

// The search is case-sensitive, so callers that look for a lower-case phrase in a tool's output
// lower-case the text first.
bool contains(std::string_view text, std::string_view phrase) { return text.find(phrase) != std::string_view::npos; }

// The parameters follow the order in which the callers read best, with the detail before the
// status, while the struct takes the status before the detail. Both are of the same type, so
// swapping them by mistake would still compile.
SecurityPostureItem item(std::string id, Text title, Text detail, std::string symbol, Text status,
                         SecurityPostureState state) {
  return SecurityPostureItem{std::move(id), std::move(title), std::move(status), std::move(detail),
                             std::move(symbol), state};
}

// The status texts and states every system shares.
std::pair<Text, SecurityPostureState> integrityStatus(bool on) {
  // Among these helpers, integrity is the one whose off state is `disabled`; the others give
  // `warning`. The difference carries into the security score, where disabled costs 18 points and
  // a warning 7.
  return on ? std::pair{Text("Enabled", "Aktif"), SecurityPostureState::protected_}
            : std::pair{Text("Disabled / Custom", "Devre Dışı / Özel"), SecurityPostureState::disabled};
}

std::pair<Text, SecurityPostureState> assessmentStatus(bool on) {
  return on ? std::pair{Text("Enabled", "Aktif"), SecurityPostureState::protected_}
            : std::pair{Text("Disabled", "Kapalı"), SecurityPostureState::warning};
}

std::pair<Text, SecurityPostureState> encryptionStatus(bool on) {
  return on ? std::pair{Text("Encrypted", "Şifreli"), SecurityPostureState::protected_}
            : std::pair{Text("Off", "Kapalı"), SecurityPostureState::warning};
}

std::pair<Text, SecurityPostureState> firewallStatus(bool on) {
  return on ? std::pair{Text("Enabled", "Aktif"), SecurityPostureState::protected_}
            : std::pair{Text("Inactive", "Pasif"), SecurityPostureState::warning};
}

// Used for the firewall item of both systems, so the wording must stay true of either one.
Text firewallDetail() {
  return Text("Blocks unwanted incoming network connections to apps and services.",
              "Uygulamalara gelen istenmeyen ağ bağlantılarını engeller.");
}

}  // namespace

// Failure is reported as an empty string and never as an error: no executable at the path, or no
// result from the timed run. A tool that ran but printed nothing gives a lone line break instead,
// which contains no marker either.
std::string runQuietCommand(const std::string& tool, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeLimit) {
  if (!vorn::VornBinaryLocator::isExecutableFile(tool)) {
    return "";
  }
  const std::optional<vorn::VornProcessResult> result = runToolWithin(tool, arguments, timeLimit);
  // Both streams are joined so that a marker is found whichever one the tool writes to; the line
  // break keeps the end of one from running into the start of the other.
  return result ? result->stdoutString() + "\n" + result->stderrString() : "";
}

// An empty output matches no marker and so counts as off. With all four outputs empty and no
// XProtect bytes, the result is one disabled item, three warnings and one unknown, which leaves a
// score of 100 - 18 - 3 * 7 = 61 if nothing else is found. Each item is built in its own block, so
// that the names `status` and `state` can be used again.
std::vector<SecurityPostureItem> itemsFromToolOutputs(const ToolOutputs& outputs,
                                                      const std::optional<std::string>& xprotectInfoPlist) {
  std::vector<SecurityPostureItem> items;
  {
    // "disabled" does not contain "enabled", so the plain substring search tells the two words
    // apart.
    const auto [status, state] = integrityStatus(contains(vorn::unicode::lowercased(outputs.integrity), "enabled"));
    items.push_back(item("sip", Text::untranslated("System Integrity Protection (SIP)"),
                         Text("Protects macOS kernel and system files against tampering.",
                              "macOS çekirdeğini ve sistem dosyalarını müdahaleye karşı korur."),
                         "lock.shield.fill", status, state));
  }
  {
    // The longer phrase is required here, so the word "enabled" elsewhere in the output does not
    // count.
    const auto [status, state] =
        assessmentStatus(contains(vorn::unicode::lowercased(outputs.assessment), "assessments enabled"));
    items.push_back(item("gatekeeper", Text::untranslated("Gatekeeper"),
                         Text("Verifies developer signatures & notarization before running apps.",
                              "Uygulamalar çalışmadan önce geliştirici imzasını ve notarizasyonu doğrular."),
                         "checkmark.seal.fill", status, state));
  }
  {
    // The marker includes "is on", because the product name alone would also match a message
    // saying that encryption is off.
    const auto [status, state] =
        encryptionStatus(contains(vorn::unicode::lowercased(outputs.encryption), "filevault is on"));
    items.push_back(item("filevault", Text::untranslated("FileVault Disk Encryption"),
                         Text("Hardware-accelerated XTS-AES-128 full-disk encryption.",
                              "Donanım hızlandırmalı tam disk şifreleme koruması."),
                         "key.fill", status, state));
  }
  {
    const bool on = contains(vorn::unicode::lowercased(outputs.firewall), "enabled") ||
                    contains(outputs.firewall, "state = 1") || contains(outputs.firewall, "state = 2");
    const auto [status, state] = firewallStatus(on);
    items.push_back(item("firewall", Text("macOS Firewall", "macOS Güvenlik Duvarı"), firewallDetail(), "flame.fill",
                         status, state));
  }
  {
    // The version stays empty when the bytes are missing, when they do not parse as a property
    // list, or when the key gives no text. All three end in the `unknown` state, which costs no
    // points, rather than in a warning.
    std::optional<std::string> version;
    if (xprotectInfoPlist) {
      if (const std::optional<PropertyList> list = PropertyList::parse(*xprotectInfoPlist)) {
        version = list->text("CFBundleShortVersionString");
      }
    }
    items.push_back(item("xprotect", Text::untranslated("Apple XProtect"),
                         Text("Built-in macOS malware signature definitions.",
                              "Yerleşik macOS zararlı yazılım imza veritabanı."),
                         "checkmark.shield.fill",
                         version ? Text::untranslated("v" + *version) : Text("Unknown", "Bilinmiyor"),
                         version ? SecurityPostureState::protected_ : SecurityPostureState::unknown));
  }
  return items;
}

// Every tool is started before the first result is awaited, so the wait is set by the slowest tool
// and not by the sum: with the default 20 second limit, roughly 20 seconds at worst instead of 80.
std::vector<SecurityPostureItem> auditWithTools(const CommandRunner& runner,
                                                const std::string& xprotectInfoPlistPath) {
  const auto start = [&](std::string tool, std::vector<std::string> arguments) {
    // The tool and its arguments are moved into the task because the parameters of `start` are
    // gone once it returns. The runner is only referenced, which holds because all four results
    // are collected before this function ends; it must also bear being called from several threads
    // at once.
    return vorn::toolStop::async([&runner, tool = std::move(tool), arguments = std::move(arguments)] {
      return runner(tool, arguments);
    });
  };
  auto integrity = start("/usr/bin/csrutil", {"status"});
  auto assessment = start("/usr/sbin/spctl", {"--status"});
  auto encryption = start("/usr/bin/fdesetup", {"status"});
  auto firewall = start("/usr/libexec/ApplicationFirewall/socketfilterfw", {"--getglobalstate"});
  ToolOutputs outputs;
  // Each result goes to the field named for its question. The fields are all plain strings, so a
  // mix-up would compile and apply the wrong marker to the text.
  outputs.integrity = integrity.get();
  outputs.assessment = assessment.get();
  outputs.encryption = encryption.get();
  outputs.firewall = firewall.get();
  std::error_code error;
  // The error code is not looked at: a file that cannot be read arrives as an empty optional and
  // gives the unknown XProtect item.
  return itemsFromToolOutputs(outputs, vorn::readWholeFile(xprotectInfoPlistPath, error, 4 * 1'048'576));
}

// The ids are the same as on the tool road although other things are checked, so code that looks
// an item up by id works for both. `now` is a parameter, which lets the signature age be worked
// out against a chosen time.
std::vector<SecurityPostureItem> itemsFromLinuxFacts(const LinuxPostureFacts& facts, vorn::Date now) {
  std::vector<SecurityPostureItem> items;
  {
    // One of the two is enough: Secure Boot counts without a lockdown, and a lockdown mode counts
    // without Secure Boot.
    const auto [status, state] = integrityStatus(facts.secureBootEnabled || facts.lockdownMode != "none");
    items.push_back(item("sip", Text("Secure Boot & Kernel Lockdown", "Güvenli Önyükleme & Çekirdek Kilidi"),
                         Text("Keeps unsigned boot code and tampering out of the kernel.",
                              "İmzasız önyükleme kodunu ve çekirdeğe müdahaleyi dışarıda tutar."),
                         "lock.shield.fill", status, state));
  }
  {
    const auto [status, state] = assessmentStatus(facts.mandatoryAccessControl);
    items.push_back(item("gatekeeper", Text::untranslated("AppArmor / SELinux"),
                         Text("Confines programs to the files and rights their profiles allow.",
                              "Programları profillerinin izin verdiği dosya ve yetkilerle sınırlar."),
                         "checkmark.seal.fill", status, state));
  }
  {
    const auto [status, state] = encryptionStatus(facts.homeOnEncryptedDisk);
    items.push_back(item("filevault", Text("Disk Encryption (LUKS)", "Disk Şifreleme (LUKS)"),
                         Text("Full-disk encryption of the disk that holds your home folder.",
                              "Ev klasörünüzün bulunduğu diskin tam disk şifrelemesi."),
                         "key.fill", status, state));
  }
  {
    const auto [status, state] = firewallStatus(facts.firewall.has_value());
    // The title names the firewall that was found, for example "Firewall (ufw)"; when none was
    // found it names the usual candidates instead.
    const std::string which = facts.firewall ? " (" + *facts.firewall + ")" : " (nftables / ufw)";
    items.push_back(item("firewall", Text("Firewall", "Güvenlik Duvarı") + which, firewallDetail(), "flame.fill",
                         status, state));
  }
  {
    Text status;
    // Starts as unknown, and the last branch below relies on that: it sets a text but leaves the
    // state alone.
    SecurityPostureState state = SecurityPostureState::unknown;
    // ClamAV decides whenever it is present, so the setting for automatic updates is then not
    // consulted, not even when the signatures are old.
    if (facts.clamAV) {
      const int64_t days = vorn::wholeDaysBetween(facts.clamAV->builtAt, now);
      status = Text::untranslated("v" + facts.clamAV->version);
      state = SecurityPostureState::protected_;
      // The limit itself still passes: signatures 7 days old stay protected, while at 8 days the
      // status gains " · 8 days old" after the version and the state becomes a warning.
      if (days > freshSignatureDays) {
        const std::string count = std::to_string(days);
        status += Text(" · " + count + " days old", " · " + count + " gün önce");
        state = SecurityPostureState::warning;
      }
    } else if (facts.automaticUpdates == AutomaticUpdates::on) {
      // Without ClamAV the update setting stands in for it: on is protected, off is a warning, and
      // anything else falls through to unknown, so that a setting that could not be determined is
      // not counted against the user.
      status = Text("Automatic", "Otomatik");
      state = SecurityPostureState::protected_;
    } else if (facts.automaticUpdates == AutomaticUpdates::off) {
      status = Text("Manual", "Elle");
      state = SecurityPostureState::warning;
    } else {
      status = Text("Unknown", "Bilinmiyor");
    }
    items.push_back(item("xprotect", Text("Malware Signatures & Updates", "Zararlı Yazılım İmzaları & Güncellemeler"),
                         Text("ClamAV signature definitions where installed, else unattended security updates.",
                              "Kuruluysa ClamAV imza tanımları, değilse gözetimsiz güvenlik güncellemeleri."),
                         "checkmark.shield.fill", std::move(status), state));
  }
  return items;
}

}  // namespace sorvik::SecurityPostureAudit
