/*
 * Turns application data into what the applications tab shows: labels, symbol names, colours,
 * warning texts and the requests for moving items to the Trash. The functions keep no state
 * between calls; each works from its arguments, and most take the language last and choose between
 * an English and a Turkish wording. The two request builders only collect paths, a byte estimate
 * and a title, and remove nothing themselves. An inspector request can then be handed to
 * inspectorTrashLabel, so that the button names the size the request carries.
 */
#include "SorvikApp/Views/Applications/ApplicationsPresenter.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Localization/VornNumberText.h"

#include <QStringView>

#include <algorithm>

namespace sorvik::ApplicationsPresenter {
namespace {

using shellWidgets::qs;
using shellWidgets::localized;

// Compares byte by byte with case ignored, so "tool.appimage" ends with ".AppImage". reportKind
// uses it to tell kinds apart by file name.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // The length test has to come first: with a text shorter than the suffix, the start of the
  // comparison would lie before the text's beginning. The casts to unsigned char are needed
  // because std::tolower is undefined for negative values, which bytes of UTF-8 names can be where
  // char is signed.
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

// Only the two list modes carry a count, grouped as the language writes numbers; the inspector has
// no list to count, so both counts are ignored for it.
QString modeButtonLabel(ApplicationsSubMode mode, size_t apps, size_t ghosts, vorn::VornLanguage language) {
  switch (mode) {
    case ApplicationsSubMode::installedApps:
      return localized("Installed Apps", "Kurulu Uygulamalar", language) + QStringLiteral(" (%1)").arg(qs(vorn::vornGroupedCount(static_cast<int64_t>(apps), language)));
    case ApplicationsSubMode::ghostLeftovers:
      return localized("Ghost Leftovers", "Hayalet Artıklar", language) + QStringLiteral(" (%1)").arg(qs(vorn::vornGroupedCount(static_cast<int64_t>(ghosts), language)));
    case ApplicationsSubMode::bundleInspector:
      return localized("App Inspector / Reset", "Paket İnceleyici / Sıfırla", language);
  }
  // Reached only by a value outside the enumeration, which gives a null string. The switch has no
  // default label, so compilers can warn when a new mode is left out.
  return {};
}

// The views point at string literals, which last as long as the program, so a caller may keep
// them.
std::string_view modeSymbol(ApplicationsSubMode mode) {
  switch (mode) {
    case ApplicationsSubMode::installedApps:
      return "square.grid.2x2.fill";
    case ApplicationsSubMode::ghostLeftovers:
      return "doc.badge.ellipsis";
    case ApplicationsSubMode::bundleInspector:
      return "shippingbox.fill";
  }
  return {};
}

// The capsule belongs to the installed list alone and needs at least one byte to report, so a
// total of zero hides it.
bool showsUniversalCapsule(int64_t totalNonNativeBytes, ApplicationsSubMode mode) {
  return totalNonNativeBytes >= 1 && mode == ApplicationsSubMode::installedApps;
}

QString universalCapsuleText(int64_t totalNonNativeBytes, vorn::VornLanguage language) {
  return localized("Universal Non-Native Slices", "Evrensel Ek Mimari", language) + QStringLiteral(": ") +
         qs(vorn::VornByteFormatter::format(totalNonNativeBytes, language));
}

QString filterLabel(AppFilterMode mode, vorn::VornLanguage language) {
  switch (mode) {
    case AppFilterMode::all:
      return localized("All", "Tümü", language);
    case AppFilterMode::unused90d:
      return localized("Unused > 90d", "90g+ Kullanılmayan", language);
    case AppFilterMode::universal:
      return localized("Universal", "Evrensel", language);
    case AppFilterMode::intel:
      return QStringLiteral("Intel (Rosetta)");
    case AppFilterMode::running:
      return localized("Running", "Açık", language);
  }
  return {};
}

QString architectureBadge(AppBinaryArchitecture architecture, vorn::VornLanguage language) {
  return qs(badgeText(architecture, language));
}

QColor architectureColour(AppBinaryArchitecture architecture, double opacity) {
  // The accent is packed as 0xRRGGBB and taken apart by shifting: 0x3366CC gives red 51, green 102
  // and blue 204. Opacity is applied apart from it, from 0 for transparent to 1 for opaque.
  const uint32_t hex = accentHex(architecture);
  QColor colour(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                static_cast<int>(hex & 0xFF));
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

QString versionText(const InstalledAppInfo& app) { return QStringLiteral("v") + qs(app.version); }

// The caller passes the current time, so the day count and the warning are measured from the same
// moment. An application with no known last use gives no value at all, which keeps "unknown"
// distinct from "used today".
std::optional<LastUse> lastUse(const InstalledAppInfo& app, vorn::Date now, vorn::VornLanguage language) {
  const std::optional<int64_t> days = app.daysSinceLastUsed(now);
  if (!days) {
    return std::nullopt;
  }
  const bool warning = app.isUnusedOver90Days(now);
  if (*days == 0) {
    return LastUse{localized("Used today", "Bugün kullanıldı", language), warning};
  }
  // The count goes inside the sentence at a different place in each language, so both sentences
  // are built around it: 120 days read "Last used 120d ago" in English.
  const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(*days), language);
  return LastUse{qs(vorn::vornText("Last used " + count + "d ago", count + " gün önce kullanıldı", language)), warning};
}

QString quitTitle(const QuitConfirmationRequest& request, vorn::VornLanguage language) {
  return qs(vorn::vornText("Quit " + request.appName + "?", request.appName + " kapatılsın mı?", language));
}

// Builds the English and the Turkish text side by side and picks one at the end, so every step
// that adds to one must add to the other. The wording is singular for exactly one process and
// plural otherwise.
QString quitMessage(const QuitConfirmationRequest& request, vorn::VornLanguage language) {
  const bool one = request.processes.size() == 1;
  std::string english = one ? "This process of " + request.appName + " will be asked to quit:"
                            : "These processes of " + request.appName + " will be asked to quit:";
  std::string turkish = request.appName + (one ? " uygulamasının şu işleminden kapanması istenecek:"
                                               : " uygulamasının şu işlemlerinden kapanmaları istenecek:");
  // Caps the list so that an application with many processes doesn't stretch the dialog. If the
  // limit were 5, 8 processes would give five lines and then "and 3 more".
  const size_t listed = std::min(request.processes.size(), quitListedProcesses);
  for (size_t index = 0; index < listed; ++index) {
    const QuitConfirmationRequest::Process& process = request.processes[index];
    const std::string line = "\n• " + process.name + " (PID " + std::to_string(process.pid) + ")";
    english += line;
    turkish += line;
  }
  // The subtraction can't wrap around, because the listed count is never larger than the number of
  // processes. With nothing left over, the extra line is omitted.
  if (const size_t more = request.processes.size() - listed; more > 0) {
    english += "\n• and " + vorn::vornGroupedCount(static_cast<int64_t>(more), vorn::VornLanguage::en) + " more";
    turkish += "\n• ve " + vorn::vornGroupedCount(static_cast<int64_t>(more), vorn::VornLanguage::tr) + " tane daha";
  }
  english += one ? "\nWork not saved in it may be lost." : "\nWork not saved in them may be lost.";
  turkish += one ? "\nOnda kaydedilmemiş çalışmalar kaybolabilir." : "\nBunlarda kaydedilmemiş çalışmalar kaybolabilir.";
  return qs(vorn::vornText(english, turkish, language));
}

QString quitButton(vorn::VornLanguage language) { return localized("Quit", "Kapat", language); }

QString cleanSelectedLabel(int64_t selectedBytes, vorn::VornLanguage language) {
  return localized("Clean Selected", "Seçilenleri Temizle", language) + QStringLiteral(" (") +
         qs(vorn::VornByteFormatter::format(selectedBytes, language)) + QStringLiteral(")");
}

// Walks the leftovers, not the selection, so the paths follow the list's order and a selected id
// that is no longer listed is dropped. The byte estimate is taken as given: the caller must pass
// the figure for the same selection.
TrashRequest ghostTrashRequest(const std::vector<Shared<OrphanedLeftoverItem>>& orphans,
                               const std::set<std::string>& selected, int64_t selectedBytes,
                               vorn::VornLanguage language) {
  TrashRequest request;
  for (const Shared<OrphanedLeftoverItem>& item : orphans) {
    if (selected.contains(item->id)) {
      request.urls.push_back(item->url);
    }
  }
  request.estimatedBytes = selectedBytes;
  // Counts the collected paths, not the selected ids: with three ids selected and one gone from
  // the list, the title speaks of two.
  const std::string count = std::to_string(request.urls.size());
  request.title = cleanupSummary::text(cleanupSummary::Form::ghostLeftovers, {count}, language);
  return request;
}

// Collects the selected leftovers in report order, with the application itself last when it is
// included. The estimate uses the same selection test as the path list, so both must change
// together or the confirmation would name a size for other items than it removes.
TrashRequest inspectorTrashRequest(const AppBundleReport& report, const std::set<std::string>& selected,
                                   bool includeApplication, vorn::VornLanguage language) {
  TrashRequest request;
  for (const AppLeftoverItem& item : report.leftovers) {
    if (selected.contains(item.id)) {
      request.urls.push_back(item.url);
    }
  }
  if (includeApplication) {
    request.urls.push_back(report.appURL);
  }
  // What removing them together frees, as the confirmation counts it.
  request.estimatedBytes = report.freedByRemoving(
      includeApplication, [&](const AppLeftoverItem& item) { return selected.contains(item.id); });
  // The count includes the application, so two leftovers together with the application make three
  // items.
  request.title = cleanupSummary::text(cleanupSummary::Form::appItems,
                                       {report.appName, std::to_string(request.urls.size())}, language);
  return request;
}

// An empty request has no size worth naming, so the label falls back to the plain wording;
// otherwise it shows the estimate stored in the request.
QString inspectorTrashLabel(const TrashRequest& request, vorn::VornLanguage language) {
  if (request.urls.empty()) {
    return localized("Move Selected to Trash", "Seçilenleri Çöpe Taşı", language);
  }
  return localized("Trash", "Çöpe Taşı", language) + QStringLiteral(" (") +
         qs(vorn::VornByteFormatter::format(request.estimatedBytes, language)) + QStringLiteral(")");
}

QString includeApplicationLabel(int64_t appSizeBytes, vorn::VornLanguage language) {
  return localized("Also move the application to Trash", "Uygulamayı da Çöpe taşı", language) + QStringLiteral(" (") +
         qs(vorn::VornByteFormatter::format(appSizeBytes, language)) + QStringLiteral(")");
}

// Tells two kinds of empty list apart: applications exist but the filter or search hides them, or
// none were found, in which case the text says where the search looks.
QString appsEmptyText(bool anyApplication, vorn::VornLanguage language) {
  if (anyApplication) {
    return localized("No applications match this filter or search.", "Bu filtreye ya da aramaya uyan uygulama yok.",
                     language);
  }
  return localized(
      "No applications found. Refresh Apps reads the Flatpak applications, the AppImages in ~/Applications and "
      "~/.local/bin, and the programs in your home folder that your desktop entries start; the system's own "
      "packages are not listed.",
      "Uygulama bulunamadı. Uygulamaları Tara; Flatpak uygulamalarını, ~/Applications ve ~/.local/bin içindeki "
      "AppImage'ları ve ev klasörünüzde masaüstü girdilerinizin başlattığı programları okur; sistemin kendi "
      "paketleri listelenmez.",
      language);
}

// What the inspector reads here: an AppImage file or an installed Flatpak
// application's folder (no application bundles on this system).
QString inspectorDropText(vorn::VornLanguage language) {
  return localized(
      "Drag & drop an application here (an AppImage file or an installed Flatpak application's folder) to read "
      "its identifier and preview matching leftovers in ~/.config, ~/.cache, ~/.local/share and ~/.var/app.",
      "Kimliğini okumak ve ~/.config, ~/.cache, ~/.local/share ile ~/.var/app içindeki artıklarını önizlemek "
      "için bir uygulamayı (AppImage dosyası ya da kurulu Flatpak uygulamasının klasörü) buraya bırakın.",
      language);
}

// Counts and sums every leftover in the report, whatever is selected, so it can differ from the
// size on the Trash button.
QString leftoverSummary(const AppBundleReport& report, vorn::VornLanguage language) {
  return qs(vorn::vornGroupedCount(static_cast<int64_t>(report.leftovers.size()), language)) + QStringLiteral(" ") +
         localized("item(s)", "öğe", language) +
         QStringLiteral(" • ") + qs(vorn::VornByteFormatter::format(report.totalLeftoverBytes(), language));
}

QString emptyReportMessage(const std::string& bundleIdentifier, vorn::VornLanguage language) {
  return qs(vorn::vornText("No matching leftover files found in your home folder for " + bundleIdentifier + ".",
                           "Ana klasörünüzde " + bundleIdentifier + " ile eşleşen artık dosya bulunamadı.", language));
}

// A leftover shared with something else puts the sharing note before its path, so that the warning
// is read first; any other leftover shows its path alone.
QString leftoverDetailLine(const AppLeftoverItem& leftover, vorn::VornLanguage language) {
  if (!leftover.sharedWith) {
    return qs(leftover.url);
  }
  return qs(sharingNote(*leftover.sharedWith, language)) + QStringLiteral(" — ") + qs(leftover.url);
}

// The catalogue's own kind wins when its path equals this one exactly. Otherwise the kind is
// judged from the path's text alone, without looking at the disk.
InstalledAppKind reportKind(const std::string& appURL, const std::vector<Shared<InstalledAppInfo>>& catalogue) {
  for (const Shared<InstalledAppInfo>& app : catalogue) {
    if (app->url == appURL) {
      return app->kind;
    }
  }
  // The order of these tests decides paths that fit more than one: an .AppImage file below a
  // "/flatpak/app/" folder counts as an AppImage. The folder test respects case, the two suffix
  // tests don't. A path that fits none is taken for a program started by a desktop entry.
  if (endsWithIgnoringCase(appURL, ".AppImage")) {
    return InstalledAppKind::appImage;
  }
  if (appURL.find("/flatpak/app/") != std::string::npos) {
    return InstalledAppKind::flatpak;
  }
  if (endsWithIgnoringCase(appURL, ".app")) {
    return InstalledAppKind::appBundle;
  }
  return InstalledAppKind::desktopEntry;
}

QString kindLabel(InstalledAppKind kind, vorn::VornLanguage language) {
  switch (kind) {
    case InstalledAppKind::appBundle:
      return localized("Application bundle", "Uygulama paketi", language);
    case InstalledAppKind::flatpak:
      return localized("Flatpak application", "Flatpak uygulaması", language);
    case InstalledAppKind::appImage:
      return QStringLiteral("AppImage");
    case InstalledAppKind::desktopEntry:
      return localized("Program started by your desktop entry", "Masaüstü girdinizin başlattığı program", language);
  }
  return {};
}

// Groups appear in the order in which their category first occurs. Items are stored as positions
// in report.leftovers, so they hold only as long as that list is unchanged. Leftovers of
// categories A, B, A give group A with items 0 and 2, and group B with item 1.
std::vector<LeftoverGroup> leftoverGroups(const AppBundleReport& report) {
  std::vector<LeftoverGroup> groups;
  std::vector<RemovalTally> totals;
  for (size_t index = 0; index < report.leftovers.size(); ++index) {
    const AppLeftoverCategory category = report.leftovers[index].category;
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const LeftoverGroup& group) { return group.category == category; });
    if (found == groups.end()) {
      // Both vectors grow together, because a group and its tally are matched by position. The
      // iterator is set again afterwards, since push_back may move the groups and leave the old
      // one invalid.
      groups.push_back({category, {}, 0});
      totals.emplace_back();
      found = groups.end() - 1;
    }
    found->items.push_back(index);
    totals[static_cast<size_t>(found - groups.begin())].add(report.leftovers[index].blocks);
  }
  // Totals are read once all blocks are in, so each group's size comes from its tally as a whole
  // and not from adding up the items' sizes.
  for (size_t index = 0; index < groups.size(); ++index) {
    groups[index].totalBytes = totals[index].bytes();
  }
  return groups;
}

QString groupTitle(const LeftoverGroup& group, vorn::VornLanguage language) {
  const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(group.items.size()), language);
  return qs(displayName(group.category, language)) + QStringLiteral(" — ") +
         qs(vorn::vornText(count + " item(s)", count + " öğe", language));
}

}  // namespace sorvik::ApplicationsPresenter
