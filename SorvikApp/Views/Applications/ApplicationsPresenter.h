#pragma once
// What the applications panel and its inspector show and ask for, worked
// out from the view model's values alone: the mode buttons, the filter
// chips, a row's badges and last-use line, the quit confirmation, the
// universal-slices capsule, the
// ghost list's Clean Selected request, and the inspector's Trash list, its
// estimate and title, the leftovers grouped by place and the empty-report
// message. Pure functions, tested in tables without a display.

#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikApp/ViewModels/QuitConfirmationRequest.h"
#include "SorvikApp/ViewModels/WorkspaceModes.h"
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::ApplicationsPresenter {

// ---- Top card ----
inline constexpr std::array<ApplicationsSubMode, 3> subModes{
    ApplicationsSubMode::installedApps, ApplicationsSubMode::ghostLeftovers, ApplicationsSubMode::bundleInspector};
// "Installed Apps (<apps>)", "Ghost Leftovers (<ghosts>)", "App Inspector / Reset".
QString modeButtonLabel(ApplicationsSubMode mode, size_t apps, size_t ghosts, vorn::VornLanguage language);
std::string_view modeSymbol(ApplicationsSubMode mode);
// Shown only over the installed list, and only with at least one byte.
bool showsUniversalCapsule(int64_t totalNonNativeBytes, ApplicationsSubMode mode);
QString universalCapsuleText(int64_t totalNonNativeBytes, vorn::VornLanguage language);

// ---- Filter bar ----
// No "Universal" or "Intel (Rosetta)" chip: an application here is one ELF
// program of one machine, never a bundle of several, and nothing translates
// one machine's code for another.
inline constexpr std::array<AppFilterMode, 3> filterModes{AppFilterMode::all, AppFilterMode::unused90d,
                                                          AppFilterMode::running};
QString filterLabel(AppFilterMode mode, vorn::VornLanguage language);

// ---- Application rows ----
QString architectureBadge(AppBinaryArchitecture architecture, vorn::VornLanguage language);
QColor architectureColour(AppBinaryArchitecture architecture, double opacity = 1);
// "v<version>", the same in every language.
QString versionText(const InstalledAppInfo& app);
struct LastUse {
  QString text;
  bool warning = false;  // unused for 90 days or more

  friend bool operator==(const LastUse&, const LastUse&) = default;
};
// "Used today" (a date in the future too), else "Last used <n>d ago"; none
// without a last-use date.
std::optional<LastUse> lastUse(const InstalledAppInfo& app, vorn::Date now, vorn::VornLanguage language);

// ---- Quitting ----
// The confirmation of a quit request, naming every process it ends (the
// first `quitListedProcesses` by name and number, then how many more):
// "Quit <app>?", the list and what ending them may cost, and "Quit".
inline constexpr size_t quitListedProcesses = 8;
QString quitTitle(const QuitConfirmationRequest& request, vorn::VornLanguage language);
QString quitMessage(const QuitConfirmationRequest& request, vorn::VornLanguage language);
QString quitButton(vorn::VornLanguage language);

// ---- Ghost leftovers ----
QString cleanSelectedLabel(int64_t selectedBytes, vorn::VornLanguage language);
struct TrashRequest {
  std::vector<std::string> urls;
  int64_t estimatedBytes = 0;
  std::string title;

  friend bool operator==(const TrashRequest&, const TrashRequest&) = default;
};
// The selected ghosts in list order (ids no longer listed passed over),
// titled "<n> ghost leftover(s)".
TrashRequest ghostTrashRequest(const std::vector<Shared<OrphanedLeftoverItem>>& orphans,
                               const std::set<std::string>& selected, int64_t selectedBytes,
                               vorn::VornLanguage language);

// ---- Inspector ----
// The selected leftovers' URLs in report order, then the application when
// it goes too; their sizes summed; titled "<app> (<n> items)".
TrashRequest inspectorTrashRequest(const AppBundleReport& report, const std::set<std::string>& selected,
                                   bool includeApplication, vorn::VornLanguage language);
// "Move Selected to Trash" for an empty list, else "Trash (<estimate>)".
QString inspectorTrashLabel(const TrashRequest& request, vorn::VornLanguage language);
QString includeApplicationLabel(int64_t appSizeBytes, vorn::VornLanguage language);
// What the list of applications says while it is empty: with none read,
// what the catalogue reads here (Flatpak applications, AppImages, the
// programs the user's desktop entries start; not the system's packages),
// else that the filter or search leaves none.
QString appsEmptyText(bool anyApplication, vorn::VornLanguage language);
// The inspector's invitation before an application is dropped on it: the
// kinds of application it reads here and the folders it looks in.
QString inspectorDropText(vorn::VornLanguage language);
// "<n> item(s) • <total>", whatever is selected.
QString leftoverSummary(const AppBundleReport& report, vorn::VornLanguage language);
QString emptyReportMessage(const std::string& bundleIdentifier, vorn::VornLanguage language);
// A leftover row's second line: its path, after who else uses the place
// when another application or a package does ("Also used by … — <path>").
QString leftoverDetailLine(const AppLeftoverItem& leftover, vorn::VornLanguage language);
// How the inspected application is installed: as the catalogue lists it,
// else as its path tells (no file is read).
InstalledAppKind reportKind(const std::string& appURL, const std::vector<Shared<InstalledAppInfo>>& catalogue);
QString kindLabel(InstalledAppKind kind, vorn::VornLanguage language);

// The report's leftovers by place: one group per category in the order the
// first of each appears (the report is largest first), each leftover in
// report order.
struct LeftoverGroup {
  AppLeftoverCategory category;
  std::vector<size_t> items;  // indices into report.leftovers
  int64_t totalBytes = 0;

  friend bool operator==(const LeftoverGroup&, const LeftoverGroup&) = default;
};
std::vector<LeftoverGroup> leftoverGroups(const AppBundleReport& report);
// "<place> — <n> item(s)".
QString groupTitle(const LeftoverGroup& group, vorn::VornLanguage language);

}  // namespace sorvik::ApplicationsPresenter
