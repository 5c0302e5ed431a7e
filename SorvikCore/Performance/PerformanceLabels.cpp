/*
 * Maps three enumerations to their stable raw names and to what the interface shows for them:
 * English and Turkish texts, an accent value or a symbol name. Each enumeration has one constant
 * table. Going from a value to its texts indexes the table by the enumerator's number, while going
 * from a raw name back to a value searches the table and gives nothing for an unknown name. The
 * row order therefore has to match the declaration order of the enumeration. The tables are fixed
 * at compile time and hold views of string literals, so returned views stay valid for the whole
 * run.
 */
#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/Performance/MemoryPressureLevel.h"
#include "SorvikCore/Performance/StartupItemScope.h"

#include "VornKit/Localization/VornText.h"

#include <array>

namespace sorvik {
namespace {

// One pressure level with its texts and accent. The level is stored beside them so that the search
// by raw name can return it.
struct PressureRow {
  MemoryPressureLevel level;
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
  uint32_t accent;
};

// The array sizes are fixed: a surplus row does not compile, but a forgotten one does, and leaves
// a last row with empty texts.
constexpr std::array<PressureRow, 3> pressureTable{{
    {MemoryPressureLevel::nominal, "nominal", "Healthy", "Sağlıklı", 0x47E6C1},
    {MemoryPressureLevel::warning, "warning", "Elevated", "Yüksek", 0xFBBF24},
    {MemoryPressureLevel::critical, "critical", "Critical", "Kritik", 0xFB7185},
}};

// One startup scope. The raw name also decides where the scope's items stand in the startup list,
// because the scan sorts by it.
struct ScopeRow {
  StartupItemScope scope;
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
};

// Here the items are systemd units and autostart entries, not launchd jobs.
constexpr std::array<ScopeRow, 3> scopeTable{{
    {StartupItemScope::userLaunchAgent, "userLaunchAgent", "User Startup Item", "Kullanıcı Başlangıç Öğesi"},
    {StartupItemScope::globalLaunchAgent, "globalLaunchAgent", "System Startup Item", "Sistem Başlangıç Öğesi"},
    {StartupItemScope::globalLaunchDaemon, "globalLaunchDaemon", "System Background Service",
     "Sistem Arka Plan Servisi"},
}};

// One maintenance chore with its title and description in both languages. The symbol is a single
// name shared by both.
struct TaskRow {
  MaintenanceTaskKind kind;
  std::string_view raw;
  std::string_view englishTitle;
  std::string_view turkishTitle;
  std::string_view symbol;
  std::string_view englishDescription;
  std::string_view turkishDescription;
};

// The titles and descriptions say what each chore does on Linux: the
// resolver's cache, the user's desktop and MIME databases, the freedesktop
// thumbnail folder, fontconfig's caches, the desktop's search indexers and
// the desktop's Trash; the two chores without a counterpart here say so.
constexpr std::array<TaskRow, 9> taskTable{{
    {MaintenanceTaskKind::flushDNSCache, "flushDNSCache", "Flush DNS Cache", "DNS Önbelleğini Temizle",
     "network.badge.shield.half.filled", "Resolves stale domains, Wi-Fi hiccups, and slow website lookups.",
     "Eski alan adı kayıtlarını temizler, bağlantı ve sayfa açılış gecikmelerini giderir."},
    {MaintenanceTaskKind::thinLocalSnapshots, "thinLocalSnapshots", "Thin Local Snapshots",
     "Yerel Anlık Görüntüleri Seyrelt", "clock.arrow.2.circlepath",
     "Not available here: btrfs snapshots are thinned by the tool that took them.",
     "Burada kullanılamaz: btrfs anlık görüntülerini onları alan araç seyreltir."},
    {MaintenanceTaskKind::rebuildLaunchServices, "rebuildLaunchServices", "Rebuild App Databases",
     "Uygulama Veritabanlarını Yenile", "arrow.triangle.2.circlepath.doc.on.clipboard",
     "Fixes stale 'Open With' entries and file types of your own applications.",
     "Kendi uygulamalarınızın eski 'Birlikte Aç' kayıtlarını ve dosya türlerini onarır."},
    {MaintenanceTaskKind::resetQuickLookCache, "resetQuickLookCache", "Reset Thumbnail Cache",
     "Küçük Resim Önbelleğini Sıfırla", "eye.trianglebadge.exclamationmark",
     "Clears the file manager's cached thumbnails so that they are drawn afresh.",
     "Dosya yöneticisinin önbelleklenmiş küçük resimlerini temizler; yeniden çizilirler."},
    {MaintenanceTaskKind::clearUserFontCache, "clearUserFontCache", "Clear User Font Cache",
     "Kullanıcı Font Önbelleğini Temizle", "textformat.abc",
     "Fixes garbled typography and stale font caches via fc-cache.",
     "Bozuk yazı tipi önbelleklerini fc-cache ile güvenle yeniler."},
    {MaintenanceTaskKind::verifySpotlightIndex, "verifySpotlightIndex", "Check Search Index",
     "Arama İndeksini Denetle", "magnifyingglass.circle.fill",
     "Reports the status of the desktop's file search index (tracker3 on GNOME, baloo on KDE).",
     "Masaüstünün dosya arama indeksinin durumunu bildirir (GNOME'da tracker3, KDE'de baloo)."},
    {MaintenanceTaskKind::pruneUnavailableSimulators, "pruneUnavailableSimulators", "Prune Unavailable Simulators",
     "Kullanılmayan Xcode Simülatörleri Sil", "iphone.slash",
     "Not available here: Xcode's iOS/watchOS simulators do not run on Linux.",
     "Burada kullanılamaz: Xcode'un iOS/watchOS simülatörleri Linux'ta çalışmaz."},
    {MaintenanceTaskKind::emptyUserTrash, "emptyUserTrash", "Empty Trash", "Çöp Sepetini Boşalt", "trash.slash.fill",
     "Permanently deletes the items in your Trash after protected-path checks.",
     "Korumalı yol denetiminden sonra Çöp Sepetinizdeki öğeleri kalıcı olarak siler."},
    {MaintenanceTaskKind::optimizeRAM, "optimizeRAM", "Relieve Memory Pressure", "RAM Basıncını Rahatlat",
     "memorychip.fill", "Triggers Tindle Smart Offload (if installed) or flushes memory telemetry.",
     "Kuruluysa Tindle Akıllı RAM Açma'yı tetikler veya bellek durumunu tazeler."},
}};

// Each table lists its enumeration's cases in declaration order.
const PressureRow& row(MemoryPressureLevel level) { return pressureTable[static_cast<size_t>(level)]; }
// The index is not checked, so a new scope needs its row at the same position as its enumerator;
// otherwise every later scope shows its neighbour's texts.
const ScopeRow& row(StartupItemScope scope) { return scopeTable[static_cast<size_t>(scope)]; }
// The same rule holds for the chores: the enumerator's number is the row's index, and the kind
// stored in the row is not compared with it.
const TaskRow& row(MaintenanceTaskKind kind) { return taskTable[static_cast<size_t>(kind)]; }

}  // namespace

// Returns a view of a literal, which the caller may keep without copying.
std::string_view rawValue(MemoryPressureLevel level) { return row(level).raw; }

// Inverse of rawValue for levels. The match is exact and case-sensitive: "warning" gives the
// warning level, "Warning" gives nothing.
std::optional<MemoryPressureLevel> memoryPressureLevelFromRawValue(std::string_view raw) {
  for (const PressureRow& entry : pressureTable) {
    if (entry.raw == raw) {
      return entry.level;
    }
  }
  return std::nullopt;
}

// Hands both texts and the wanted language to vornText, which makes the choice; the table itself
// knows nothing of a current language.
std::string displayName(MemoryPressureLevel level, vorn::VornLanguage language) {
  return vorn::vornText(row(level).english, row(level).turkish, language);
}

uint32_t accentHex(MemoryPressureLevel level) { return row(level).accent; }

// The order here is that of the scope table, not that of the sorted startup list, where the user's
// own items come last.
const std::array<StartupItemScope, 3>& allStartupItemScopes() {
  // Static storage lets the function return a reference that outlives the call.
  static constexpr std::array<StartupItemScope, 3> scopes{
      StartupItemScope::userLaunchAgent, StartupItemScope::globalLaunchAgent, StartupItemScope::globalLaunchDaemon};
  return scopes;
}

// The startup scan compares these names to order its list: "globalLaunchAgent" comes before
// "globalLaunchDaemon", and both before "userLaunchAgent". Renaming one can reorder the list.
std::string_view rawValue(StartupItemScope scope) { return row(scope).raw; }

// Inverse of rawValue for scopes; an empty or unknown name gives nothing rather than a default
// scope.
std::optional<StartupItemScope> startupItemScopeFromRawValue(std::string_view raw) {
  for (const ScopeRow& entry : scopeTable) {
    if (entry.raw == raw) {
      return entry.scope;
    }
  }
  return std::nullopt;
}

std::string displayName(StartupItemScope scope, vorn::VornLanguage language) {
  return vorn::vornText(row(scope).english, row(scope).turkish, language);
}

// Takes the kinds from the task table, so the listed order is the order of its rows and needs no
// second list to be kept in step.
const std::array<MaintenanceTaskKind, 9>& allMaintenanceTaskKinds() {
  // The lambda runs at compile time. If the table outgrew the nine places here, the write past the
  // end would stop the build instead of failing at run time.
  static constexpr std::array<MaintenanceTaskKind, 9> kinds = [] {
    std::array<MaintenanceTaskKind, 9> listed{};
    for (size_t index = 0; index < taskTable.size(); ++index) {
      listed[index] = taskTable[index].kind;
    }
    return listed;
  }();
  return kinds;
}

// This name also goes into the hash of a maintenance result, in place of the enumerator's number.
std::string_view rawValue(MaintenanceTaskKind kind) { return row(kind).raw; }

// Inverse of rawValue for chores. A linear search is enough for nine rows; a caller has to handle
// the empty result for a name it did not get from rawValue.
std::optional<MaintenanceTaskKind> maintenanceTaskKindFromRawValue(std::string_view raw) {
  for (const TaskRow& entry : taskTable) {
    if (entry.raw == raw) {
      return entry.kind;
    }
  }
  return std::nullopt;
}

// Uses the title pair of the row; description below does the same with the longer pair.
std::string title(MaintenanceTaskKind kind, vorn::VornLanguage language) {
  return vorn::vornText(row(kind).englishTitle, row(kind).turkishTitle, language);
}

std::string description(MaintenanceTaskKind kind, vorn::VornLanguage language) {
  return vorn::vornText(row(kind).englishDescription, row(kind).turkishDescription, language);
}

// The symbol takes no language and is passed on as it stands in the table.
std::string_view symbolName(MaintenanceTaskKind kind) { return row(kind).symbol; }

}  // namespace sorvik
