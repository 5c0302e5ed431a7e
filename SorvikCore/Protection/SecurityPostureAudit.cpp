#include "SorvikCore/Protection/SecurityPostureAudit.h"

#include "SorvikCore/Protection/TimeLimitedToolRun.h"
#include "SorvikCore/SystemJunk/PropertyList.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <future>

namespace sorvik::SecurityPostureAudit {
namespace {

using vorn::VornLanguage;
using vorn::vornText;

bool contains(std::string_view text, std::string_view phrase) { return text.find(phrase) != std::string_view::npos; }

SecurityPostureItem item(std::string id, std::string title, std::string detail, std::string symbol,
                         std::string status, SecurityPostureState state) {
  return SecurityPostureItem{std::move(id), std::move(title), std::move(status), std::move(detail),
                             std::move(symbol), state};
}

// The status texts and states every system shares.
std::pair<std::string, SecurityPostureState> integrityStatus(bool on, VornLanguage language) {
  return on ? std::pair{vornText("Enabled", "Aktif", language), SecurityPostureState::protected_}
            : std::pair{vornText("Disabled / Custom", "Devre Dışı / Özel", language), SecurityPostureState::disabled};
}

std::pair<std::string, SecurityPostureState> assessmentStatus(bool on, VornLanguage language) {
  return on ? std::pair{vornText("Enabled", "Aktif", language), SecurityPostureState::protected_}
            : std::pair{vornText("Disabled", "Kapalı", language), SecurityPostureState::warning};
}

std::pair<std::string, SecurityPostureState> encryptionStatus(bool on, VornLanguage language) {
  return on ? std::pair{vornText("Encrypted", "Şifreli", language), SecurityPostureState::protected_}
            : std::pair{vornText("Off", "Kapalı", language), SecurityPostureState::warning};
}

std::pair<std::string, SecurityPostureState> firewallStatus(bool on, VornLanguage language) {
  return on ? std::pair{vornText("Enabled", "Aktif", language), SecurityPostureState::protected_}
            : std::pair{vornText("Inactive", "Pasif", language), SecurityPostureState::warning};
}

const std::string firewallDetailEnglish = "Blocks unwanted incoming network connections to apps and services.";
const std::string firewallDetailTurkish = "Uygulamalara gelen istenmeyen ağ bağlantılarını engeller.";

}  // namespace

std::string runQuietCommand(const std::string& tool, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeLimit) {
  if (!vorn::VornBinaryLocator::isExecutableFile(tool)) {
    return "";
  }
  const std::optional<vorn::VornProcessResult> result = runToolWithin(tool, arguments, timeLimit);
  return result ? result->stdoutString() + "\n" + result->stderrString() : "";
}

std::vector<SecurityPostureItem> itemsFromToolOutputs(const ToolOutputs& outputs,
                                                      const std::optional<std::string>& xprotectInfoPlist,
                                                      VornLanguage language) {
  std::vector<SecurityPostureItem> items;
  {
    const auto [status, state] = integrityStatus(contains(vorn::unicode::lowercased(outputs.integrity), "enabled"),
                                                 language);
    items.push_back(item("sip", "System Integrity Protection (SIP)",
                         vornText("Protects macOS kernel and system files against tampering.",
                                  "macOS çekirdeğini ve sistem dosyalarını müdahaleye karşı korur.", language),
                         "lock.shield.fill", status, state));
  }
  {
    const auto [status, state] =
        assessmentStatus(contains(vorn::unicode::lowercased(outputs.assessment), "assessments enabled"), language);
    items.push_back(item("gatekeeper", "Gatekeeper",
                         vornText("Verifies developer signatures & notarization before running apps.",
                                  "Uygulamalar çalışmadan önce geliştirici imzasını ve notarizasyonu doğrular.",
                                  language),
                         "checkmark.seal.fill", status, state));
  }
  {
    const auto [status, state] =
        encryptionStatus(contains(vorn::unicode::lowercased(outputs.encryption), "filevault is on"), language);
    items.push_back(item("filevault", "FileVault Disk Encryption",
                         vornText("Hardware-accelerated XTS-AES-128 full-disk encryption.",
                                  "Donanım hızlandırmalı tam disk şifreleme koruması.", language),
                         "key.fill", status, state));
  }
  {
    const bool on = contains(vorn::unicode::lowercased(outputs.firewall), "enabled") ||
                    contains(outputs.firewall, "state = 1") || contains(outputs.firewall, "state = 2");
    const auto [status, state] = firewallStatus(on, language);
    items.push_back(item("firewall", vornText("macOS Firewall", "macOS Güvenlik Duvarı", language),
                         vornText(firewallDetailEnglish, firewallDetailTurkish, language), "flame.fill", status,
                         state));
  }
  {
    std::optional<std::string> version;
    if (xprotectInfoPlist) {
      if (const std::optional<PropertyList> list = PropertyList::parse(*xprotectInfoPlist)) {
        version = list->text("CFBundleShortVersionString");
      }
    }
    items.push_back(item("xprotect", "Apple XProtect",
                         vornText("Built-in macOS malware signature definitions.",
                                  "Yerleşik macOS zararlı yazılım imza veritabanı.", language),
                         "checkmark.shield.fill",
                         version ? "v" + *version : vornText("Unknown", "Bilinmiyor", language),
                         version ? SecurityPostureState::protected_ : SecurityPostureState::unknown));
  }
  return items;
}

std::vector<SecurityPostureItem> auditWithTools(const CommandRunner& runner, const std::string& xprotectInfoPlistPath,
                                                VornLanguage language) {
  const auto start = [&](std::string tool, std::vector<std::string> arguments) {
    return std::async(std::launch::async, [&runner, tool = std::move(tool), arguments = std::move(arguments)] {
      return runner(tool, arguments);
    });
  };
  auto integrity = start("/usr/bin/csrutil", {"status"});
  auto assessment = start("/usr/sbin/spctl", {"--status"});
  auto encryption = start("/usr/bin/fdesetup", {"status"});
  auto firewall = start("/usr/libexec/ApplicationFirewall/socketfilterfw", {"--getglobalstate"});
  ToolOutputs outputs;
  outputs.integrity = integrity.get();
  outputs.assessment = assessment.get();
  outputs.encryption = encryption.get();
  outputs.firewall = firewall.get();
  std::error_code error;
  return itemsFromToolOutputs(outputs, vorn::readWholeFile(xprotectInfoPlistPath, error, 4 * 1'048'576), language);
}

std::vector<SecurityPostureItem> itemsFromLinuxFacts(const LinuxPostureFacts& facts, vorn::Date now,
                                                     VornLanguage language) {
  std::vector<SecurityPostureItem> items;
  {
    const auto [status, state] = integrityStatus(facts.secureBootEnabled || facts.lockdownMode != "none", language);
    items.push_back(item("sip", vornText("Secure Boot & Kernel Lockdown", "Güvenli Önyükleme & Çekirdek Kilidi", language),
                         vornText("Keeps unsigned boot code and tampering out of the kernel.",
                                  "İmzasız önyükleme kodunu ve çekirdeğe müdahaleyi dışarıda tutar.", language),
                         "lock.shield.fill", status, state));
  }
  {
    const auto [status, state] = assessmentStatus(facts.mandatoryAccessControl, language);
    items.push_back(item("gatekeeper", "AppArmor / SELinux",
                         vornText("Confines programs to the files and rights their profiles allow.",
                                  "Programları profillerinin izin verdiği dosya ve yetkilerle sınırlar.", language),
                         "checkmark.seal.fill", status, state));
  }
  {
    const auto [status, state] = encryptionStatus(facts.homeOnEncryptedDisk, language);
    items.push_back(item("filevault", vornText("Disk Encryption (LUKS)", "Disk Şifreleme (LUKS)", language),
                         vornText("Full-disk encryption of the disk that holds your home folder.",
                                  "Ev klasörünüzün bulunduğu diskin tam disk şifrelemesi.", language),
                         "key.fill", status, state));
  }
  {
    const auto [status, state] = firewallStatus(facts.firewall.has_value(), language);
    const std::string which = facts.firewall ? " (" + *facts.firewall + ")" : " (nftables / ufw)";
    items.push_back(item("firewall", vornText("Firewall", "Güvenlik Duvarı", language) + which,
                         vornText(firewallDetailEnglish, firewallDetailTurkish, language), "flame.fill", status,
                         state));
  }
  {
    std::string status;
    SecurityPostureState state = SecurityPostureState::unknown;
    if (facts.clamAV) {
      const int64_t days = vorn::wholeDaysBetween(facts.clamAV->builtAt, now);
      status = "v" + facts.clamAV->version;
      state = SecurityPostureState::protected_;
      if (days > freshSignatureDays) {
        const std::string count = std::to_string(days);
        status += vornText(" · " + count + " days old", " · " + count + " gün önce", language);
        state = SecurityPostureState::warning;
      }
    } else if (facts.automaticUpdates == AutomaticUpdates::on) {
      status = vornText("Automatic", "Otomatik", language);
      state = SecurityPostureState::protected_;
    } else if (facts.automaticUpdates == AutomaticUpdates::off) {
      status = vornText("Manual", "Elle", language);
      state = SecurityPostureState::warning;
    } else {
      status = vornText("Unknown", "Bilinmiyor", language);
    }
    items.push_back(item("xprotect",
                         vornText("Malware Signatures & Updates", "Zararlı Yazılım İmzaları & Güncellemeler", language),
                         vornText("ClamAV signature definitions where installed, else unattended security updates.",
                                  "Kuruluysa ClamAV imza tanımları, değilse gözetimsiz güvenlik güncellemeleri.",
                                  language),
                         "checkmark.shield.fill", std::move(status), state));
  }
  return items;
}

}  // namespace sorvik::SecurityPostureAudit
