#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/WorkQueues.h"

#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"

#include <algorithm>
#include <utility>

// The rows that hold names of files of several names, counted again against
// the Trash after it changed: a row whose file's other name moved into the
// Trash now frees the file, and frees it no more once that name is back.

namespace sorvik {
namespace {

// Whether `now` holds the very names `sent` held (the row was not measured
// again meanwhile), whatever each said of the Trash.
bool sameNames(const PlaceBlocks& now, const PlaceBlocks& sent) {
  return now.ownBytes == sent.ownBytes && now.folderBytes == sent.folderBytes &&
         std::equal(now.linkedNames.begin(), now.linkedNames.end(), sent.linkedNames.begin(), sent.linkedNames.end(),
                    [](const BulkDirectoryReader::LinkedFileName& left, const BulkDirectoryReader::LinkedFileName& right) {
                      return left.deviceID == right.deviceID && left.inode == right.inode &&
                             left.linkCount == right.linkCount && left.allocatedSize == right.allocatedSize;
                    });
}

// Takes the settled blocks of `rows` into the item with that id, when it
// still holds the same names; whether any figure changed.
template <typename Item>
bool settle(Item& item, const std::map<std::string, PlaceBlocks>& rows) {
  const auto settled = rows.find(item.id);
  if (settled == rows.end() || !sameNames(item.blocks, settled->second) || item.blocks == settled->second) {
    return false;
  }
  item.setBlocks(settled->second);
  return true;
}

}  // namespace

void CleanWorkspaceViewModel::resettleSharedRows() {
  SettledRows rows;
  if (const std::optional<SystemJunkScanReport>& report = systemJunkReport.get()) {
    for (const SystemJunkItem& item : report->items) {
      // The Trash's own rows are emptied with their names: none is gone.
      if (!item.blocks.linkedNames.empty() && item.category != SystemJunkCategory::trashBins) {
        rows.junk.emplace(item.id, item.blocks);
      }
    }
  }
  for (const DevArtifactItem& item : devArtifacts.get()) {
    if (!item.blocks.linkedNames.empty()) {
      rows.artefacts.emplace(item.id, item.blocks);
    }
  }
  for (const Shared<OrphanedLeftoverItem>& item : orphanedLeftovers.get()) {
    if (!item->blocks.linkedNames.empty()) {
      rows.orphans.emplace(item->id, item->blocks);
    }
  }
  if (const Shared<ProtectionScanReport>& protection = protectionReport.get()) {
    for (const PrivacyTraceItem& trace : protection->privacyTraces) {
      if (!trace.blocks.linkedNames.empty()) {
        rows.traces.emplace(trace.id, trace.blocks);
      }
    }
  }
  if (rows.empty()) {
    return;
  }
  const TaskHandle run = makeTaskHandle();
  resettleRun_ = run.runId;
  services_.workQueues->startUtility([rows = std::move(rows), runId = run.runId, back = wayBack()]() mutable {
    TrashedNames trashed;
    for (auto* kind : {&rows.junk, &rows.artefacts, &rows.orphans, &rows.traces}) {
      for (auto& [id, blocks] : *kind) {
        RemovalFigure::countNamesInTrash(blocks, trashed.count());
      }
    }
    back.post([runId, rows = std::move(rows)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishResettle(runId, std::move(rows));
    });
  });
}

void CleanWorkspaceViewModel::finishResettle(uint64_t runId, SettledRows rows) {
  if (resettleRun_ != runId) {
    return;
  }
  resettleRun_.reset();
  bool changed = false;
  if (const std::optional<SystemJunkScanReport>& report = systemJunkReport.get(); report && !rows.junk.empty()) {
    const bool any = std::any_of(report->items.begin(), report->items.end(), [&](const SystemJunkItem& item) {
      const auto settled = rows.junk.find(item.id);
      return settled != rows.junk.end() && sameNames(item.blocks, settled->second) && item.blocks != settled->second;
    });
    if (any) {
      systemJunkReport.mutate([&](std::optional<SystemJunkScanReport>& next) {
        next->items.mutate([&](std::vector<SystemJunkItem>& items) {
          for (SystemJunkItem& item : items) {
            settle(item, rows.junk);
          }
        });
      });
      changed = true;
    }
  }
  if (!rows.artefacts.empty()) {
    std::vector<DevArtifactItem> artefacts = devArtifacts.get();
    bool any = false;
    for (DevArtifactItem& item : artefacts) {
      any = settle(item, rows.artefacts) || any;
    }
    if (any) {
      devArtifacts.set(std::move(artefacts));
      changed = true;
    }
  }
  if (!rows.orphans.empty()) {
    std::vector<Shared<OrphanedLeftoverItem>> orphans = orphanedLeftovers.get();
    bool any = false;
    for (Shared<OrphanedLeftoverItem>& item : orphans) {
      OrphanedLeftoverItem copy = *item;
      if (settle(copy, rows.orphans)) {
        item = std::make_shared<const OrphanedLeftoverItem>(std::move(copy));
        any = true;
      }
    }
    if (any) {
      orphanedLeftovers.set(std::move(orphans));
      changed = true;
    }
  }
  if (const Shared<ProtectionScanReport>& protection = protectionReport.get(); protection && !rows.traces.empty()) {
    ProtectionScanReport next = *protection;
    bool any = false;
    for (PrivacyTraceItem& trace : next.privacyTraces) {
      any = settle(trace, rows.traces) || any;
    }
    if (any) {
      protectionReport.set(std::make_shared<const ProtectionScanReport>(std::move(next)));
      changed = true;
    }
  }
  if (changed) {
    followResultsInSmartCareReport();
  }
}

}  // namespace sorvik
