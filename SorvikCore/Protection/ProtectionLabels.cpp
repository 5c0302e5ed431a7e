/*
 * Turns the protection enums (threat severity and category, posture state, privacy trace category)
 * into raw names, English or Turkish labels, accent colours and symbol names. One constant table
 * serves each enum, and the lookups share a helper that uses the enum's numeric value as the row
 * index. The rows must therefore stand in the order of the enum's values. Nothing here changes at
 * run time, so the calls need no order.
 */
#include "SorvikCore/Protection/PrivacyTraceItem.h"
#include "SorvikCore/Protection/SecurityPostureItem.h"
#include "SorvikCore/Protection/ThreatCategory.h"
#include "SorvikCore/Protection/ThreatSeverity.h"

#include "VornKit/Localization/VornText.h"

namespace sorvik {
namespace {

// The views point at string literals, which live as long as the program, so a lookup can hand one
// out without copying it.
struct SeverityRow {
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
  uint32_t accent;
};

// Raw name and label are separate things: the last row has the raw name "info" but is shown as
// "Review".
constexpr std::array<SeverityRow, 4> severityTable{{
    {"high", "High Risk", "Yüksek Risk", 0xFB7185},
    {"medium", "Medium", "Orta Risk", 0xFBBF24},
    {"low", "Low", "Düşük", 0x38BDF8},
    {"info", "Review", "İnceleme", 0x94A3B8},
}};

// The raw name is more than a label here: ThreatFinding puts it at the front of its id, so
// changing one changes the ids of the findings in that category.
struct CategoryRow {
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
};

// Startup items here are systemd units, autostart entries, crontab lines
// and shell start-up files, and executables are vouched for by the package
// database: the labels say so.
constexpr std::array<CategoryRow, 5> categoryTable{{
    {"adwareOrPUP", "Adware / PUP Signature", "Reklam Yazılımı / PUP İmzası"},
    {"suspiciousPersistence", "Suspicious Persistence", "Şüpheli Kalıcılık (Başlangıç Öğesi)"},
    {"brokenOrUnsignedBinary", "Unpackaged / Modified Binary", "Paket Dışı / Değiştirilmiş Dosya"},
    {"riskyBrowserExtension", "High-Privilege Extension", "Yüksek İzinli Tarayıcı Eklentisi"},
    {"hiddenPayload", "Hidden Executable", "Gizli Çalıştırılabilir Dosya"},
}};

// A posture state has no label in either language here, only a raw name and an accent.
struct StateRow {
  std::string_view raw;
  uint32_t accent;
};

// The first row belongs to protected_, whose underscore is needed because protected is a C++
// keyword; the raw name goes without it.
constexpr std::array<StateRow, 4> stateTable{{
    {"protected", 0x47E6C1},
    {"warning", 0xFBBF24},
    {"disabled", 0xFB7185},
    {"unknown", 0x94A3B8},
}};

// PrivacyTraceItem begins its id with the raw name, so that column must stay as it is even when a
// label is reworded.
struct TraceRow {
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
  std::string_view symbol;
};

// Recent items here are the desktop's recently used files, not a file
// browser's list.
constexpr std::array<TraceRow, 5> traceTable{{
    {"browserHistory", "Browser History", "Tarayıcı Geçmişi", "clock.arrow.circlepath"},
    {"browserCookies", "Cookies & Site Data", "Çerezler & Site Verisi", "person.crop.circle.badge.exclamationmark"},
    {"browserCache", "Web Storage & Cache", "Web Depolama & Önbellek", "network"},
    {"recentItems", "Recent Docs & Files", "Son Belgeler & Dosyalar", "doc.badge.clock"},
    {"shellHistory", "Terminal History", "Terminal Geçmişi", "terminal.fill"},
}};

// The index is not range-checked: a new enum value needs its row at the same position, or the
// lookup reads another row or past the end. Value 4 in traceTable, for example, reaches the fifth
// row, "shellHistory". The result refers to the table itself, not to a copy.
template <typename Table, typename Enum>
const auto& row(const Table& table, Enum value) {
  return table[static_cast<size_t>(value)];
}

}  // namespace

// Gives the severities from high down to info, in the same order as the table's rows.
const std::array<ThreatSeverity, 4>& allThreatSeverities() {
  // Being static, the array outlives the call, so the returned reference stays valid.
  static constexpr std::array<ThreatSeverity, 4> all{ThreatSeverity::high, ThreatSeverity::medium,
                                                     ThreatSeverity::low, ThreatSeverity::info};
  return all;
}

std::string_view rawValue(ThreatSeverity severity) { return row(severityTable, severity).raw; }

std::string displayName(ThreatSeverity severity, vorn::VornLanguage language) {
  const SeverityRow& entry = row(severityTable, severity);
  return vorn::vornText(entry.english, entry.turkish, language);
}

uint32_t accentHex(ThreatSeverity severity) { return row(severityTable, severity).accent; }

const std::array<ThreatCategory, 5>& allThreatCategories() {
  static constexpr std::array<ThreatCategory, 5> all{
      ThreatCategory::adwareOrPUP, ThreatCategory::suspiciousPersistence, ThreatCategory::brokenOrUnsignedBinary,
      ThreatCategory::riskyBrowserExtension, ThreatCategory::hiddenPayload};
  return all;
}

std::string_view rawValue(ThreatCategory category) { return row(categoryTable, category).raw; }

std::string displayName(ThreatCategory category, vorn::VornLanguage language) {
  const CategoryRow& entry = row(categoryTable, category);
  return vorn::vornText(entry.english, entry.turkish, language);
}

const std::array<SecurityPostureState, 4>& allSecurityPostureStates() {
  static constexpr std::array<SecurityPostureState, 4> all{
      SecurityPostureState::protected_, SecurityPostureState::warning, SecurityPostureState::disabled,
      SecurityPostureState::unknown};
  return all;
}

std::string_view rawValue(SecurityPostureState state) { return row(stateTable, state).raw; }
uint32_t accentHex(SecurityPostureState state) { return row(stateTable, state).accent; }

const std::array<PrivacyTraceCategory, 5>& allPrivacyTraceCategories() {
  static constexpr std::array<PrivacyTraceCategory, 5> all{
      PrivacyTraceCategory::browserHistory, PrivacyTraceCategory::browserCookies, PrivacyTraceCategory::browserCache,
      PrivacyTraceCategory::recentItems, PrivacyTraceCategory::shellHistory};
  return all;
}

std::string_view rawValue(PrivacyTraceCategory category) { return row(traceTable, category).raw; }

std::string displayName(PrivacyTraceCategory category, vorn::VornLanguage language) {
  const TraceRow& entry = row(traceTable, category);
  return vorn::vornText(entry.english, entry.turkish, language);
}

std::string_view symbolName(PrivacyTraceCategory category) { return row(traceTable, category).symbol; }

}  // namespace sorvik
