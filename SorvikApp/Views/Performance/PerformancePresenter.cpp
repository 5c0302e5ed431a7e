/*
 * Turns plain values (a memory sample, the chore results, an agent item, a count) into the
 * strings, colours and pixel widths that the performance panel draws. Each function works from its
 * arguments alone and keeps nothing between calls, so the order of calls is free and a change of
 * language needs only another call with the new one. The functions fall into groups by card:
 * memory bar and figures, chore tiles, snapshot and agent headers, agent rows, and the fixed
 * texts. Byte figures go through one helper, so they share a format.
 */
#include "SorvikApp/Views/Performance/PerformancePresenter.h"

#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Localization/VornNumberText.h"

#include <algorithm>

namespace sorvik::PerformancePresenter {
namespace {

using vorn::viewParts::localized;

QString bytes(int64_t value, vorn::VornLanguage language) {
  return QString::fromStdString(vorn::VornByteFormatter::format(value, language));
}

}  // namespace

// Works in proportions of the total. For a width of 300, a total of 16 GB, 8 used, 2 wired and 1
// compressed, the used part spans 150 pixels, wired takes 37.5 and compressed 18.75, which leaves
// 93.75 for the first segment.
MemoryBar memoryBar(const MemoryTelemetrySnapshot& memory, double width) {
  // At least 1, so that a sample without a total cannot divide by zero.
  const double divisor = static_cast<double>(std::max<int64_t>(memory.totalBytes, 1));
  // Clamped, so a used figure above the total fills the bar and goes no further; without a total
  // the fraction is 0.
  const double usedFraction =
      memory.totalBytes >= 1 ? std::clamp(static_cast<double>(memory.usedBytes) / divisor, 0.0, 1.0) : 0.0;
  const double wired = width * static_cast<double>(memory.wiredBytes) / divisor;
  const double compressed = width * static_cast<double>(memory.compressedBytes) / divisor;
  // The used figure is taken to contain the wired and compressed bytes, so both come off here or
  // they would be drawn twice. When together they exceed it, the remainder stops at 0 instead of
  // going negative.
  const double other = std::max(width * usedFraction - wired - compressed, 0.0);
  // The minimum of 2 is applied after the subtraction, so on a nearly empty bar the segments can
  // add up to slightly more than the used width.
  return {std::max(other, 2.0), std::max(wired, 2.0), std::max(compressed, 0.0)};
}

// The panel finds its value labels by position, so the order here is the order of the figures on
// screen. Swap has the same title in both languages and is not localized.
std::array<MemoryPill, 5> memoryPills(const MemoryTelemetrySnapshot& memory, vorn::VornLanguage language) {
  return {{
      {localized("Used", "Kullanılan", language), bytes(memory.usedBytes, language), QColor(0x47, 0xE6, 0xC1)},
      // What the kernel holds and never pages out (its stacks, page tables,
      // unreclaimable slab, huge pages, locked pages): no "wired" memory
      // here.
      {localized("Kernel", "Çekirdek", language), bytes(memory.wiredBytes, language), QColor(0x38, 0xBD, 0xF8)},
      {localized("Compressed", "Sıkıştırılmış", language), bytes(memory.compressedBytes, language), QColor(0xFB, 0xBF, 0x24)},
      {localized("Available", "Boş", language), bytes(memory.freeBytes, language), QColor(255, 255, 255, 115)},
      {QStringLiteral("Swap"), bytes(memory.swapUsedBytes, language), QColor(0xA7, 0x8B, 0xFA)},
  }};
}

QString totalMemory(const MemoryTelemetrySnapshot& memory, vorn::VornLanguage language) {
  return localized("Total RAM", "Toplam RAM", language) + QStringLiteral(": ") + bytes(memory.totalBytes, language);
}

// QColor::fromRgb ignores the alpha bits, so the badge colour is opaque even when the hex value
// has none.
QColor pressureColour(MemoryPressureLevel level) { return QColor::fromRgb(static_cast<QRgb>(accentHex(level))); }

// With no chore running the optional is empty and equals no kind, so no tile spins and all may
// run. While one runs, its own tile spins and Run is disabled on every tile.
Tile tile(MaintenanceTaskKind kind, const std::optional<MaintenanceTaskKind>& running,
          const MaintenanceResults& results, vorn::VornLanguage language) {
  Tile result;
  result.running = running == kind;
  result.runEnabled = !running.has_value();
  // An entry that is present but holds no result counts the same as a missing one: succeeded stays
  // unset and the summary empty.
  if (const auto found = results.find(kind); found != results.end() && found->second) {
    result.succeeded = found->second->succeeded;
    result.resultSummary = QString::fromStdString(found->second->summary.in(language));
  }
  return result;
}

QString snapshotsTitle(size_t count, vorn::VornLanguage language) {
  return localized("Local btrfs Snapshots", "Yerel btrfs Anlık Görüntüleri", language) + QStringLiteral(" (") +
         QString::fromStdString(vorn::vornGroupedCount(static_cast<int64_t>(count), language)) + QLatin1Char(')');
}

QString agentsTitle(size_t count, vorn::VornLanguage language) {
  return localized("Startup & Background Agents", "Başlangıç & Arka Plan Ajanları", language) + QStringLiteral(" (") +
         QString::fromStdString(vorn::vornGroupedCount(static_cast<int64_t>(count), language)) + QLatin1Char(')');
}

// Names the exceptions, so a kind added to the enum gets a card by default. The panel indexes its
// nine tiles by the enum's value, so its array has to grow with the enum.
bool hasChoreCard(MaintenanceTaskKind kind) {
  return kind != MaintenanceTaskKind::thinLocalSnapshots && kind != MaintenanceTaskKind::pruneUnavailableSimulators;
}

AgentRow agentRow(const StartupAgentItem& agent, vorn::VornLanguage language) {
  AgentRow row;
  row.label = QString::fromStdString(agent.label);
  row.scope = QString::fromStdString(displayName(agent.scope, language));
  row.signature = QString::fromStdString(agent.signatureStatus.summary(language));
  const CodeSignatureStatus::Kind kind = agent.signatureStatus.kind();
  // Only these two kinds get the success colour; any other signature status falls to the warning
  // colour.
  const bool signedWell =
      kind == CodeSignatureStatus::Kind::appleSigned || kind == CodeSignatureStatus::Kind::developerSigned;
  row.signatureColour = vorn::qColor(signedWell ? vorn::VornGlassTokens::success : vorn::VornGlassTokens::warning);
  row.executable = QString::fromStdString(agent.executablePath);
  // The toggle and Trash are granted together, so an item that cannot be switched in the user's
  // session offers neither.
  if (agent.canToggleInUserSession()) {
    // The button names the action, not the state: a disabled item offers Enable.
    row.toggle = agent.isDisabled ? localized("Enable", "Etkinleştir", language)
                                  : localized("Disable", "Devre Dışı", language);
    row.canTrash = true;
  }
  row.dimmed = agent.isDisabled;
  row.labelColour =
      vorn::qColor(agent.isDisabled ? vorn::VornGlassTokens::textSecondary : vorn::VornGlassTokens::textPrimary);
  if (agent.isDisabled) {
    row.disabledBadge = localized("Disabled", "Devre dışı", language);
  }
  return row;
}

// The fields are filled by position and are all QString, so a text moved or inserted here without
// the same change in the struct still compiles and shows under the wrong heading.
Texts texts(vorn::VornLanguage language) {
  const auto t = [language](std::string_view en, std::string_view tr) { return localized(en, tr, language); };
  return {
      t("Live Memory & Swap Telemetry", "Canlı Bellek (RAM) & Swap Telemetrisi"),
      t("Refresh All", "Tümünü Yenile"),
      t("One-Click Linux Maintenance Scripts", "Tek Tık Linux Bakım Görevleri"),
      t("Run", "Çalıştır"),
      t("Thinning is left to the tool that took these snapshots (Snapper, Timeshift, btrbk): it knows which it "
        "still needs.",
        "Seyreltme, bu anlık görüntüleri alan araca bırakılır (Snapper, Timeshift, btrbk): hangilerine hâlâ "
        "ihtiyaç duyduğunu o bilir."),
      t("No local btrfs snapshots currently occupying hidden disk space.",
        "Şu an gizli disk alanı tutan yerel btrfs anlık görüntüsü yok."),
      t("Show system items", "Sistem öğelerini göster"),
      t("Search agents…", "Ajan ara…"),
      t("No third-party startup agents matching your filter.",
        "Filtreye uyan üçüncü parti başlangıç ajanı bulunamadı."),
  };
}

}  // namespace sorvik::PerformancePresenter
