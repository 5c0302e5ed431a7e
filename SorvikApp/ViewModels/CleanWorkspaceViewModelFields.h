#pragma once
// The published fields of the workspace, once, in declaration order: type,
// name, and the declared initial value (an expression; `declared` is the
// view model's WorkspaceDeclaredValues). Fields with a did-set hook name the
// member function it calls after every write. The view model declares its
// members from these lists, and the tests check every initial value against
// them.
//
//   FIELD(Type, name, initial value...)
//   OBSERVED(Type, name, hook, initial value...)
//
// The first list is the feature state and settings; the second, which the
// view model declares after its services, the scan results, selections and
// pending actions. Paths (URLs) are raw bytes in std::string; "integer" is
// int64_t.

#include "SorvikApp/ViewModels/CleanModuleTab.h"
#include "SorvikApp/ViewModels/DisplaySections.h"
#include "SorvikApp/ViewModels/ItemRefs.h"
#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikApp/ViewModels/ToastMessage.h"
#include "SorvikApp/ViewModels/QuitConfirmationRequest.h"
#include "SorvikApp/ViewModels/TrashConfirmationRequest.h"
#include "SorvikApp/ViewModels/WorkspaceModes.h"
#include "SorvikCore/Duplicates/DuplicateTreeNode.h"
#include "SorvikCore/Duplicates/SimilarPhotoScanResult.h"
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Models/CleanupLifetimeStats.h"
#include "SorvikCore/Models/CleanupOutcome.h"
#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DiskScanResult.h"
#include "SorvikCore/Models/DuplicateGroup.h"
#include "SorvikCore/Models/IgnoredPathEntry.h"
#include "SorvikCore/Models/SharedSet.h"
#include "SorvikCore/Models/ShredOutcome.h"
#include "SorvikCore/Models/ShredPassMode.h"
#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Models/VolumeTelemetry.h"
#include "SorvikCore/Scanner/ScanCluster.h"
#include "SorvikCore/Scanner/ScanModuleOptions.h"
#include "SorvikCore/SystemJunk/SystemJunkCategory.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"
#include "SorvikCore/VadUdara/DockerDiskReport.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

// Field types whose names hold a comma.
using JunkCategoryStats = std::map<SystemJunkCategory, JunkCategoryStat>;
using MaintenanceResults = std::map<MaintenanceTaskKind, Shared<MaintenanceTaskResult>>;
using DevKindCounts = std::map<DevArtifactKind, int64_t>;

}  // namespace sorvik

// Feature state and settings: 65 fields.
#define SORVIK_WORKSPACE_FEATURE_FIELDS(FIELD, OBSERVED)                                            \
  /* General */                                                                                     \
  OBSERVED(CleanModuleTab, selectedTab, selectedTabDidSet, CleanModuleTab::smartCare)               \
  OBSERVED(vorn::VornLanguage, language, languageDidSet, declared.language())                       \
  FIELD(std::optional<std::string>, selectedFolderURL, std::nullopt)                                \
  FIELD(std::vector<std::string>, bookmarkedFolders, )                                              \
  /* Smart care */                                                                                  \
  FIELD(Shared<SmartCareReport>, smartCareReport, nullptr)                                          \
  FIELD(bool, isRunningSmartCare, false)                                                            \
  FIELD(CleanupLifetimeStats, lifetimeStats, )                                                      \
  /* System junk */                                                                                 \
  OBSERVED(std::optional<SystemJunkScanReport>, systemJunkReport, systemJunkReportDidSet, std::nullopt)   \
  FIELD(SharedSet<std::string>, selectedJunkIDs, )                                                  \
  OBSERVED(std::optional<SystemJunkCategory>, activeJunkCategoryFilter, rebuildJunkDisplayCaches,   \
           std::nullopt)                                                                            \
  OBSERVED(std::string, junkSearchText, rebuildJunkDisplayCaches, )                                 \
  FIELD(JunkCategoryStats, cachedJunkCategoryStats, )                                               \
  FIELD(std::vector<JunkCategorySection>, cachedJunkSections, )                                     \
  FIELD(ItemRefs<SystemJunkItem>, cachedFilteredJunkItems, )                                        \
  FIELD(bool, isScanningSystemJunk, false)                                                          \
  FIELD(bool, isEvictingCloudItem, false)                                                           \
  /* Protection and privacy */                                                                      \
  FIELD(ProtectionSubMode, protectionSubMode, ProtectionSubMode::threatsAndPosture)                 \
  FIELD(Shared<ProtectionScanReport>, protectionReport, nullptr)                                    \
  FIELD(bool, isScanningProtection, false)                                                          \
  FIELD(std::set<std::string>, selectedPrivacyTraceIDs, )                                           \
  /* Performance and maintenance */                                                                 \
  FIELD(Shared<MemoryTelemetrySnapshot>, memoryTelemetry, declared.memorySample())                  \
  FIELD(Shared<PerformanceAuditReport>, performanceReport, nullptr)                                 \
  FIELD(bool, isScanningPerformance, false)                                                         \
  FIELD(std::optional<MaintenanceTaskKind>, runningMaintenanceKind, std::nullopt)                   \
  FIELD(MaintenanceResults, maintenanceResults, )                                                   \
  FIELD(std::string, startupAgentSearchText, )                                                      \
  FIELD(bool, showAppleStartupAgents, false)                                                        \
  /* Applications */                                                                                \
  FIELD(ApplicationsSubMode, applicationsSubMode, ApplicationsSubMode::installedApps)               \
  FIELD(std::vector<Shared<InstalledAppInfo>>, installedApps, )                                     \
  FIELD(std::vector<Shared<OrphanedLeftoverItem>>, orphanedLeftovers, )                             \
  FIELD(std::vector<UnreadablePlace>, orphanUnreadablePlaces, )                                     \
  FIELD(std::set<std::string>, selectedOrphanIDs, )                                                 \
  FIELD(bool, isScanningAppsCatalog, false)                                                         \
  FIELD(std::string, appSearchText, )                                                               \
  FIELD(AppFilterMode, appFilterMode, AppFilterMode::all)                                           \
  /* Shredder */                                                                                    \
  FIELD(std::vector<std::string>, shredQueueURLs, )                                                 \
  FIELD(ShredPassMode, shredPassMode, ShredPassMode::dod3Pass)                                      \
  FIELD(bool, shredForceUnlock, true)                                                               \
  FIELD(bool, isShredding, false)                                                                   \
  FIELD(bool, showShredConfirmation, false)                                                         \
  FIELD(std::optional<ShredOutcome>, lastShredOutcome, std::nullopt)                                \
  /* Scan options and clusters */                                                                   \
  FIELD(ScanModuleOptions, scanOptions, true, true, false, true, 64)                                \
  FIELD(std::vector<ScanCluster>, smartClusters, )                                                  \
  FIELD(std::vector<ScanCluster>, subfolderClusters, )                                              \
  FIELD(std::optional<std::string>, clusterParentURL, std::nullopt)                                 \
  FIELD(int64_t, clusterFoldersPerBatch, 10)                                                        \
  FIELD(bool, showClusterPlannerSheet, false)                                                       \
  FIELD(bool, showVersionLogsSheet, false)                                                          \
  FIELD(std::optional<std::string>, activeClusterLabel, std::nullopt)                               \
  FIELD(bool, isAnalyzingDuplicatesInBackground, false)                                             \
  /* Safety and settings */                                                                         \
  FIELD(bool, showSettingsSheet, false)                                                             \
  FIELD(std::vector<IgnoredPathEntry>, ignoredEntries, )                                            \
  FIELD(std::set<std::string>, ignoredPaths, )                                                      \
  FIELD(std::optional<CleanupOutcome>, lastRestorableCleanup, std::nullopt)                         \
  FIELD(bool, isRestoringTrash, false)                                                              \
  FIELD(bool, showEmptyTrashConfirmation, false)                                                    \
  FIELD(bool, isEmptyingTrash, false)                                                               \
  FIELD(Shared<TrashedAppLeftoverAlert>, trashedAppAlert, nullptr)                                  \
  FIELD(bool, appTrashGuardEnabled, true)                                                           \
  FIELD(bool, launchAtLoginEnabled, false)                                                          \
  FIELD(std::optional<std::string>, launchAtLoginOtherProgram, std::nullopt)                        \
  FIELD(int64_t, lowDiskThresholdGB, 20)                                                            \
  FIELD(int64_t, reminderIntervalDays, 7)                                                           \
  FIELD(bool, hasFullDiskAccess, true)                                                              \
  FIELD(bool, dismissedFDABanner, false)

// Scan results, selections and pending actions: 46 fields.
#define SORVIK_WORKSPACE_RESULT_FIELDS(FIELD, OBSERVED)                                             \
  FIELD(bool, isScanning, false)                                                                    \
  FIELD(std::optional<ToastMessage>, toast, std::nullopt)                                           \
  FIELD(std::optional<DiskScanResult>, diskScanResult, std::nullopt)                                \
  FIELD(DiskMapVisualStyle, diskMapStyle, DiskMapVisualStyle::sunburst)                             \
  FIELD(std::optional<std::string>, activeDrillNodePath, std::nullopt)                              \
  FIELD(std::optional<std::string>, selectedDiskNodeID, std::nullopt)                               \
  FIELD(std::optional<std::string>, focusedPreviewURL, std::nullopt)                                \
  FIELD(std::vector<VolumeTelemetry>, volumes, )                                                    \
  FIELD(int64_t, largeFileMinSizeMB, 50)                                                            \
  FIELD(LargeFileSortOrder, largeFileSortOrder, LargeFileSortOrder::largest)                        \
  FIELD(std::string, largeFileSearchText, )                                                         \
  FIELD(std::set<std::string>, selectedLargeFileIDs, )                                              \
  OBSERVED(std::vector<DevArtifactItem>, devArtifacts, rebuildVadUdaraDisplayCaches, )              \
  FIELD(std::vector<UnreadablePlace>, devArtifactUnreadablePlaces, )                                \
  FIELD(std::set<std::string>, selectedDevArtifactIDs, )                                            \
  OBSERVED(std::optional<DevArtifactKind>, devKindFilter, rebuildVadUdaraDisplayCaches, std::nullopt) \
  OBSERVED(int64_t, devMinAgeDays, rebuildVadUdaraDisplayCaches, 0)                                 \
  FIELD(DevKindCounts, cachedDevKindCounts, )                                                       \
  FIELD(std::vector<DevKindSection>, cachedDevSections, )                                           \
  FIELD(std::vector<DevArtifactItem>, cachedFilteredDevArtifacts, )                                 \
  FIELD(int64_t, cachedTotalDevReclaimableBytes, 0)                                                 \
  FIELD(bool, includeXcodeDerivedData, false)                                                       \
  FIELD(bool, includeXcodeDeepCaches, false)                                                        \
  FIELD(bool, includeHomebrewCache, false)                                                          \
  FIELD(bool, includePackageManagerCaches, false)                                                   \
  FIELD(std::optional<DockerDiskReport>, dockerReport, std::nullopt)                                \
  FIELD(bool, isCheckingDocker, false)                                                              \
  FIELD(bool, isPruningDocker, false)                                                               \
  FIELD(DuplicateSubMode, duplicateSubMode, DuplicateSubMode::exactSHA256)                          \
  FIELD(DuplicateDisplayStyle, duplicateDisplayStyle, DuplicateDisplayStyle::tree)                  \
  FIELD(bool, includeBuildArtifactsInDuplicates, false)                                             \
  FIELD(std::vector<DuplicateGroup>, duplicateGroups, )                                             \
  FIELD(std::optional<DuplicateTreeNode>, duplicateTreeRoot, std::nullopt)                          \
  FIELD(std::optional<DuplicateScanStats>, duplicateStats, std::nullopt)                            \
  FIELD(std::vector<UnreadablePlace>, duplicateUnreadablePlaces, )                                  \
  FIELD(SharedSet<std::string>, selectedDuplicateURLs, )                                            \
  FIELD(std::vector<SimilarPhotoGroup>, similarPhotoGroups, )                                       \
  FIELD(SimilarPhotoCounts, similarPhotoCounts, )                                                   \
  FIELD(std::vector<UnreadablePlace>, similarPhotoUnreadablePlaces, )                               \
  FIELD(std::set<std::string>, selectedSimilarPhotoURLs, )                                          \
  FIELD(std::optional<AppBundleReport>, appReport, std::nullopt)                                    \
  FIELD(std::set<std::string>, selectedLeftoverIDs, )                                               \
  FIELD(bool, includeAppBundleInTrash, false)                                                       \
  FIELD(std::optional<TrashConfirmationRequest>, pendingTrashRequest, std::nullopt)                 \
  FIELD(std::optional<QuitConfirmationRequest>, pendingQuitRequest, std::nullopt)                   \
  FIELD(bool, isTrashing, false)
