#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Uninstaller/ApplicationIdentity.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

// Which scan runs, on which folder or bundle, and which tab shows it: the
// entries the window, the menus and the drop zones call. None of them scans.

namespace sorvik {

namespace {

bool isApplicationBundle(std::string_view path) {
  const std::string_view name = vorn::lastPathComponent(path);
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && vorn::ascii::lowercased(name.substr(dot + 1)) == "app";
}

// A "*.app" bundle by its name alone (there or not), an AppImage file, or an
// installed Flatpak application's folder.
bool isApplication(const std::string& path) {
  return isApplicationBundle(path) || ApplicationIdentity::isApplication(path);
}

}  // namespace

void CleanWorkspaceViewModel::handleDroppedURLs(const std::vector<std::string>& urls) {
  if (urls.empty()) {
    return;
  }
  if (selectedTab.get() == CleanModuleTab::shredder) {
    addURLsToShredQueue(urls);
    return;
  }
  const std::string item = vorn::standardizedPath(urls.front(), homeDirectory());
  if (isApplication(item)) {
    selectedTab.set(CleanModuleTab::uninstaller);
    applicationsSubMode.set(ApplicationsSubMode::bundleInspector);
    scanAppLeftovers(item);
    return;
  }
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(item, error);
  if (error || !std::filesystem::exists(status)) {
    return;
  }
  if (std::filesystem::is_directory(status)) {
    selectFolderAndScan(item);
    return;
  }
  // The folder that really holds the item: its parent as the system reaches
  // it, so a link in the path cannot make another folder the one scanned.
  const std::string parent(vorn::deletingLastPathComponent(item));
  selectFolderAndScan(vorn::realPath(parent).value_or(parent));
}

void CleanWorkspaceViewModel::pickFolderAndScan() {
  if (!services_.filePicker) {
    return;
  }
  OpenPanelRequest request;
  request.canChooseFiles = false;
  request.canChooseDirectories = true;
  request.prompt = t("Scan Folder", "Klasörü Tara");
  request.message = t("Choose a folder or workspace to analyze with Sorvik.",
                      "Sorvik ile analiz etmek için bir klasör veya çalışma alanı seçin.");
  const std::vector<std::string> chosen = services_.filePicker->chooseItems(request);
  if (!chosen.empty()) {
    selectFolderAndScan(chosen.front());
  }
}

void CleanWorkspaceViewModel::pickAppForUninstaller() {
  if (!services_.filePicker) {
    return;
  }
  // AppImages are files, Flatpak applications and bundles folders.
  OpenPanelRequest request;
  request.canChooseFiles = true;
  request.canChooseDirectories = true;
  request.choosesApplications = true;
  request.prompt = t("Inspect App", "Uygulamayı İncele");
  request.message = t("Select an application to preview the leftovers it keeps in your home folder.",
                      "Ana klasörünüzde bıraktığı artıkları önizlemek için bir uygulama seçin.");
  const std::vector<std::string> chosen = services_.filePicker->chooseItems(request);
  if (!chosen.empty()) {
    selectedTab.set(CleanModuleTab::uninstaller);
    scanAppLeftovers(chosen.front());
  }
}

void CleanWorkspaceViewModel::selectFolderAndScan(const std::string& folder) {
  const std::string standardized = vorn::standardizedPath(folder, homeDirectory());
  selectedFolderURL.set(standardized);
  // Listed at once, where the stored list will have it; the list read back
  // once the bookmark is written replaces it.
  bookmarkedFolders.mutate([&standardized](std::vector<std::string>& folders) {
    if (std::find(folders.begin(), folders.end(), standardized) == folders.end()) {
      const std::string composed = vorn::unicode::canonicallyComposed(standardized);
      const auto place = std::find_if(folders.begin(), folders.end(), [&composed](const std::string& folder) {
        return composed < vorn::unicode::canonicallyComposed(folder);
      });
      folders.insert(place, standardized);
    }
  });
  changeBookmarks([standardized](vorn::VornSecurityBookmarkStore& store) {
    try {
      store.saveBookmark(standardized);
    } catch (const std::exception&) {
      // The scan runs all the same; the folder is just not remembered.
    }
  });
  switch (selectedTab.get()) {
    case CleanModuleTab::smartCare:
    case CleanModuleTab::systemJunk:
    case CleanModuleTab::protection:
    case CleanModuleTab::performance:
    case CleanModuleTab::uninstaller:
    case CleanModuleTab::shredder:
      selectedTab.set(CleanModuleTab::diskMap);
      break;
    case CleanModuleTab::vadUdara:
    case CleanModuleTab::diskMap:
    case CleanModuleTab::duplicates:
    case CleanModuleTab::largeFiles:
      break;
  }
  scanUnifiedWorkspace(standardized);
}

void CleanWorkspaceViewModel::scanActiveTab() {
  const std::optional<std::string> folder = selectedFolderURL.get();
  switch (selectedTab.get()) {
    case CleanModuleTab::smartCare:
      runSmartCareScan();
      return;
    case CleanModuleTab::systemJunk:
      scanSystemJunk();
      return;
    case CleanModuleTab::vadUdara:
      scanDevArtifacts();
      return;
    case CleanModuleTab::diskMap:
    case CleanModuleTab::largeFiles:
      folder ? scanUnifiedWorkspace(*folder) : pickFolderAndScan();
      return;
    case CleanModuleTab::duplicates:
      if (!folder) {
        pickFolderAndScan();
      } else if (duplicateSubMode.get() == DuplicateSubMode::similarPhotos) {
        scanSimilarPhotos(*folder);
      } else {
        scanDuplicates(*folder);
      }
      return;
    case CleanModuleTab::protection:
      scanProtectionAndPrivacy();
      return;
    case CleanModuleTab::performance:
      scanPerformanceAudit();
      return;
    case CleanModuleTab::uninstaller:
      if (applicationsSubMode.get() != ApplicationsSubMode::bundleInspector) {
        scanApplicationsCatalog();
      } else if (const std::optional<AppBundleReport>& report = appReport.get()) {
        scanAppLeftovers(report->appURL);
      } else {
        pickAppForUninstaller();
      }
      return;
    case CleanModuleTab::shredder:
      pickFilesForShredder();
      return;
  }
}

void CleanWorkspaceViewModel::cancelActiveScan() {
  if (activeTask_) {
    activeTask_->cancel();
    activeTask_.reset();
  }
  if (backgroundDuplicateTask_) {
    backgroundDuplicateTask_->cancel();
    backgroundDuplicateTask_.reset();
  }
  runningScan_.reset();
  isScanning.set(false);
  isRunningSmartCare.set(false);
  isAnalyzingDuplicatesInBackground.set(false);
  progressMonitor.finish();
  smartCareMonitor.cancel();
  showToast(t("Scan cancelled.", "Tarama iptal edildi."), false);
}

void CleanWorkspaceViewModel::removeBookmark(const std::string& folder) {
  const std::string path = vorn::standardizedPath(folder, homeDirectory());
  // Gone from the list at once; the list read back replaces it.
  bookmarkedFolders.mutate([&path](std::vector<std::string>& folders) { std::erase(folders, path); });
  changeBookmarks([path](vorn::VornSecurityBookmarkStore& store) {
    (void)store.removeBookmark(path);
  });
}

std::vector<std::string> CleanWorkspaceViewModel::resolvedBookmarkedFolders(
    const vorn::VornSecurityBookmarkStore& store) {
  std::vector<std::string> folders;
  for (const std::filesystem::path& folder : store.resolveAllBookmarks()) {
    folders.push_back(folder.native());
  }
  return folders;
}

void CleanWorkspaceViewModel::changeBookmarks(std::function<void(vorn::VornSecurityBookmarkStore&)> change) {
  // The settings file's write and fsync, and a look at every remembered
  // folder, go to a worker: on a slow home they take seconds. In order, so
  // that a folder chosen and then removed stays removed.
  const uint64_t request = ++bookmarkChanges_;
  services_.workQueues->startInOrder([store = bookmarkStore_, settings = services_.settings,
                                      change = std::move(change), back = wayBack(), request] {
    change(*store);
    back.post([request, folders = resolvedBookmarkedFolders(*store)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishBookmarkChange(request, std::move(folders));
    });
  });
}

void CleanWorkspaceViewModel::finishBookmarkChange(uint64_t request, std::vector<std::string> folders) {
  // Only the newest change's list is the stored one.
  if (request != bookmarkChanges_) {
    return;
  }
  bookmarkedFolders.set(std::move(folders));
}

}  // namespace sorvik
