#include "SorvikCore/Safety/SafeTrashExecutor.h"

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Platform/ItemParentFolder.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Platform/NoReplaceRename.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <variant>

namespace sorvik {
namespace {

// Standardised, then shortest first (stable), dropping every item that
// repeats or lies inside an item already kept.
std::vector<std::string> collapseNestedPaths(const std::vector<std::string>& urls, const std::string& home) {
  std::vector<std::string> standardized;
  standardized.reserve(urls.size());
  for (const std::string& url : urls) {
    standardized.push_back(vorn::standardizedPath(url, home));
  }
  std::stable_sort(standardized.begin(), standardized.end(),
                   [](const std::string& left, const std::string& right) { return left.size() < right.size(); });
  std::vector<std::string> kept;
  for (std::string& path : standardized) {
    const bool nested = std::any_of(kept.begin(), kept.end(), [&](const std::string& keptPath) {
      return path == keptPath || (path.size() > keptPath.size() && path.compare(0, keptPath.size(), keptPath) == 0 &&
                                  (path[keptPath.size()] == '/' || keptPath == "/"));
    });
    if (!nested) {
      kept.push_back(std::move(path));
    }
  }
  return kept;
}

std::string noUsableTrashReason() {
  return vorn::vornText("No Trash can be used on this item's volume; nothing was moved.",
                        "Bu öğenin bulunduğu birimde kullanılabilir bir Çöp yok; hiçbir şey taşınmadı.");
}

std::string goneReason() {
  return vorn::vornText("Item no longer exists on disk.", "Öğe artık diskte bulunmuyor.");
}

// A volume mounted inside a folder would travel into the Trash with it, and
// emptying the Trash would then erase that other volume's contents.
std::optional<std::string> mountedVolumeInsideReason(const std::string& resolvedItem) {
  const auto mountPoints = MountTable::current().mountPoints();
  if (!mountPoints) {
    return vorn::vornText("The list of mounted volumes cannot be read; nothing can be deleted until it can.",
                          "Bağlı disk birimlerinin listesi okunamıyor; okunabilene kadar hiçbir şey silinemez.");
  }
  for (const std::string& mountPoint : *mountPoints) {
    if (mountPoint != resolvedItem && vorn::pathLiesUnder(mountPoint, resolvedItem)) {
      return vorn::vornText("Another volume is mounted inside this item; it was left in place.",
                            "Bu öğenin içine başka bir disk birimi bağlı; öğe yerinde bırakıldı.");
    }
  }
  return std::nullopt;
}

std::string overwriteReason() {
  return vorn::vornText(
      "An item already exists at the original location — skipped to avoid overwriting.",
      "Orijinal konumda zaten bir öğe var — üzerine yazmamak için atlandı.");
}

// Finds the Trash of an item's volume and moves items there: the home Trash
// when the item shares its device, else (or when the rename still crosses a
// mount) the Trash at the top of the item's own mount.
class TrashMover {
 public:
  explicit TrashMover(std::string homeTrashDirectory) : homeTrashDirectory_(std::move(homeTrashDirectory)) {}

  // The Trash an item goes to first, or the reason there is none.
  std::pair<std::optional<TrashFolder>, std::string> preferredFolder(const ItemParentFolder& parent,
                                                                     const struct stat& itemInfo) {
    std::error_code error;
    std::optional<TrashFolder> folder = homeTrash(error);
    if (folder && homeDevice_ == itemInfo.st_dev) {
      return {std::move(folder), {}};
    }
    folder = volumeTrashFor(parent, itemInfo, error);
    if (folder) {
      return {std::move(folder), {}};
    }
    return {std::nullopt, error ? error.message() : noUsableTrashReason()};
  }

  // The whole road for one item: each usable Trash in turn, each name until
  // one is free. The item is moved through its opened parent folder; `item`
  // is the path its info file records. The path inside the Trash, or the
  // reason for the failure.
  std::pair<std::optional<std::string>, std::string> move(const ItemParentFolder& parent, const std::string& item,
                                                          const struct stat& itemInfo) {
    std::optional<std::string> lastReason;
    for (const bool home : {true, false}) {
      std::error_code error;
      std::optional<TrashFolder> folder;
      if (home) {
        folder = homeTrash(error);
        if (folder && homeDevice_ != itemInfo.st_dev) {
          continue;
        }
      } else {
        folder = volumeTrashFor(parent, itemInfo, error);
      }
      if (!folder) {
        if (error) {
          lastReason = error.message();
        }
        continue;
      }
      FreedesktopTrash::MoveResult result = FreedesktopTrash::moveIntoTrash(
          parent.descriptor(), parent.name(), item, *folder, std::chrono::system_clock::now());
      if (result.trashedPath) {
        return {std::move(result.trashedPath), {}};
      }
      if (result.error != std::errc::cross_device_link) {
        return {std::nullopt, result.error.message()};
      }
      lastReason.reset();
    }
    return {std::nullopt, lastReason ? *lastReason : noUsableTrashReason()};
  }

 private:
  std::optional<TrashFolder> homeTrash(std::error_code& error) {
    if (!homeTrash_) {
      homeTrash_ = FreedesktopTrash::homeTrash(homeTrashDirectory_, error);
      struct stat info {};
      if (!homeTrash_ || ::stat(homeTrash_->root.c_str(), &info) != 0) {
        homeTrash_.reset();
        return std::nullopt;
      }
      homeDevice_ = info.st_dev;
    }
    return homeTrash_;
  }

  std::optional<TrashFolder> volumeTrashFor(const ItemParentFolder& parent, const struct stat& itemInfo,
                                            std::error_code& error) const {
    const std::optional<std::string> parentPath = parent.resolvedFolderPath();
    if (!parentPath) {
      return std::nullopt;
    }
    const std::string top = MountTable::current().mountPointHolding(*parentPath);
    // Nothing is created on a volume the item does not lie on.
    struct stat topInfo {};
    if (::stat(top.c_str(), &topInfo) != 0 || topInfo.st_dev != itemInfo.st_dev) {
      return std::nullopt;
    }
    return FreedesktopTrash::volumeTrash(top, ::getuid(), error);
  }

  std::string homeTrashDirectory_;
  std::optional<TrashFolder> homeTrash_;
  dev_t homeDevice_ = 0;
};

// Items are moved in batches: every item of a batch is checked, measured and
// gets its info file written; the info files are flushed together; then the
// items are renamed one by one. An info file thus always reaches the disk
// before its item is moved, at the cost of one flush per batch, not per item.
constexpr size_t batchSize = 64;

using ItemResult = std::variant<std::monostate, TrashedItemRecord, CleanupFailure>;

struct PendingMove {
  size_t slot;  // of the item's result in the batch
  std::string item;
  ItemParentFolder parent;  // the move goes through the folder that was judged
  std::string resolvedItem;  // where the item really lay when it was judged
  struct stat info;
  int64_t size;
  FreedesktopTrash::TrashReservation reservation;
};

// Why a pending item must not be moved after all: it no longer lies where
// it was judged (or is another item now), or a volume has been mounted
// inside it since.
std::optional<std::string> changedSinceCheck(const PendingMove& move) {
  const std::optional<std::string> resolvedItem = move.parent.resolvedItemPath();
  struct stat info {};
  if (!resolvedItem || *resolvedItem != move.resolvedItem ||
      ::fstatat(move.parent.descriptor(), move.parent.name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      info.st_dev != move.info.st_dev || info.st_ino != move.info.st_ino) {
    return goneReason();
  }
  return mountedVolumeInsideReason(*resolvedItem);
}

}  // namespace

SafeTrashExecutor::SafeTrashExecutor(std::string homeDirectory)
    : SafeTrashExecutor(std::move(homeDirectory), FreedesktopTrash::defaultHomeTrashDirectory()) {}

SafeTrashExecutor::SafeTrashExecutor(std::string homeDirectory, std::string homeTrashDirectory)
    : homeDirectory(std::move(homeDirectory)), homeTrashDirectory(std::move(homeTrashDirectory)) {}

CleanupOutcome SafeTrashExecutor::trashItems(const std::vector<std::string>& urls,
                                             const vorn::CancellationToken& cancellation,
                                             const ProgressCallback& onProgress) const {
  const std::vector<std::string> items = collapseNestedPaths(urls, homeDirectory);
  const int total = static_cast<int>(items.size());
  CleanupOutcome outcome;
  TrashMover mover(homeTrashDirectory);
  std::vector<ItemResult> results;  // of the current batch, in item order
  std::vector<PendingMove> pending;

  const auto finishBatch = [&] {
    std::vector<FreedesktopTrash::TrashReservation*> reservations;
    for (PendingMove& move : pending) {
      reservations.push_back(&move.reservation);
    }
    const std::vector<std::error_code> flushErrors = FreedesktopTrash::flushReservations(reservations);
    for (size_t index = 0; index < pending.size(); ++index) {
      PendingMove& move = pending[index];
      if (flushErrors[index]) {
        FreedesktopTrash::releaseReservation(move.reservation);
        results[move.slot] = CleanupFailure{move.item, flushErrors[index].message(), false};
        continue;
      }
      // The moves of this batch before this one (or anyone else) may have
      // carried the item away, e.g. inside a folder reached through a link:
      // only the item still lying where it was judged is moved.
      if (std::optional<std::string> refusal = changedSinceCheck(move)) {
        FreedesktopTrash::releaseReservation(move.reservation);
        results[move.slot] = CleanupFailure{move.item, std::move(*refusal), false};
        continue;
      }
      FreedesktopTrash::MoveResult moved =
          FreedesktopTrash::completeMove(move.parent.descriptor(), move.parent.name(), move.reservation);
      if (!moved.trashedPath &&
          (moved.error == std::errc::file_exists || moved.error == std::errc::cross_device_link)) {
        // A name taken behind the reservation, or a mount crossed: the
        // item's own road tries the next names and the next Trash.
        auto [trashedPath, reason] = mover.move(move.parent, move.item, move.info);
        if (!trashedPath) {
          results[move.slot] = CleanupFailure{move.item, std::move(reason), false};
          continue;
        }
        moved.trashedPath = std::move(trashedPath);
      }
      if (!moved.trashedPath) {
        results[move.slot] = CleanupFailure{move.item, moved.error.message(), false};
        continue;
      }
      results[move.slot] = TrashedItemRecord{move.item, std::move(moved.trashedPath), move.size};
    }
    for (ItemResult& result : results) {
      if (auto* receipt = std::get_if<TrashedItemRecord>(&result)) {
        outcome.reclaimedBytes += receipt->reclaimedBytes;
        outcome.trashedItems.push_back(std::move(*receipt));
      } else if (auto* failure = std::get_if<CleanupFailure>(&result)) {
        outcome.failures.push_back(std::move(*failure));
      }
    }
    results.clear();
    pending.clear();
  };

  for (int index = 0; index < total; ++index) {
    const std::string& item = items[static_cast<size_t>(index)];
    if (cancellation.isCancelled()) {
      finishBatch();
      outcome.failures.push_back(
          {item, vorn::vornText("Cancelled before processing.", "İşlem başlamadan iptal edildi."), false});
      return outcome;
    }
    if (onProgress) {
      onProgress(index + 1, total, item);
    }
    const PathSafetyResult verdict = SIPProtectedPathGuard::validate(item, homeDirectory);
    if (!verdict.isAllowed()) {
      results.emplace_back(CleanupFailure{item, verdict.reason(), true});
      continue;
    }
    const auto gone = [&] { results.emplace_back(CleanupFailure{item, goneReason(), false}); };
    // The parent is opened once and judged again by the place it really has;
    // the move goes through it, so a parent swapped for a link since the
    // check above cannot redirect the move.
    std::optional<ItemParentFolder> parent = ItemParentFolder::open(item);
    if (!parent) {
      gone();
      continue;
    }
    const PathSafetyResult opened = SIPProtectedPathGuard::validateOpenedItem(item, *parent, homeDirectory);
    if (!opened.isAllowed()) {
      results.emplace_back(CleanupFailure{item, opened.reason(), true});
      continue;
    }
    // No link following: a dangling symbolic link is an item of its own and can be trashed.
    struct stat info {};
    std::optional<std::string> resolvedItem = parent->resolvedItemPath();
    if (!resolvedItem || ::fstatat(parent->descriptor(), parent->name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      gone();
      continue;
    }
    if (std::optional<std::string> refusal = mountedVolumeInsideReason(*resolvedItem)) {
      results.emplace_back(CleanupFailure{item, std::move(*refusal), false});
      continue;
    }
    const DirectorySizeSummary measured = BulkDirectoryReader::measureSize(item);
    const int64_t size = measured.allocatedSize >= 1 ? measured.allocatedSize : measured.logicalSize;
    auto [folder, reason] = mover.preferredFolder(*parent, info);
    if (!folder) {
      results.emplace_back(CleanupFailure{item, std::move(reason), false});
      continue;
    }
    std::error_code error;
    std::optional<FreedesktopTrash::TrashReservation> reservation =
        FreedesktopTrash::reserveName(item, *folder, std::chrono::system_clock::now(), 1, error);
    if (!reservation) {
      results.emplace_back(CleanupFailure{item, error.message(), false});
      continue;
    }
    results.emplace_back(std::monostate{});
    pending.push_back({results.size() - 1, item, std::move(*parent), std::move(*resolvedItem), info, size,
                       std::move(*reservation)});
    if (pending.size() == batchSize) {
      finishBatch();
    }
  }
  finishBatch();
  return outcome;
}

RestoreOutcome SafeTrashExecutor::restoreItems(const std::vector<TrashedItemRecord>& receipts,
                                               const vorn::CancellationToken& cancellation) const {
  RestoreOutcome outcome;
  for (const TrashedItemRecord& receipt : receipts) {
    if (cancellation.isCancelled()) {
      break;
    }
    if (!receipt.resultingTrashURL) {
      outcome.failures.push_back({receipt.originalURL,
                                  vorn::vornText("Trash path was not recorded by macOS for this item.",
                                                 "Bu öğe için macOS Çöp yolu kaydedilmedi."),
                                  false});
      continue;
    }
    const std::string trashed = vorn::standardizedPath(*receipt.resultingTrashURL, homeDirectory);
    struct stat info {};
    if (::lstat(trashed.c_str(), &info) != 0) {
      outcome.failures.push_back(
          {receipt.originalURL,
           vorn::vornText("Item is no longer in Trash (Trash may have been emptied).",
                          "Öğe artık Çöp Sepetinde değil (Çöp boşaltılmış olabilir)."),
           false});
      continue;
    }
    const std::string original = vorn::standardizedPath(receipt.originalURL, homeDirectory);
    // The Trash may have been emptied elsewhere and the name taken again by
    // another item: only the item whose info file names this receipt's
    // original place is ours to move, and that info file its only record.
    const std::optional<std::string> recorded = FreedesktopTrash::recordedOriginalPath(trashed);
    if (!recorded || vorn::standardizedPath(*recorded, homeDirectory) != original) {
      outcome.failures.push_back(
          {receipt.originalURL,
           vorn::vornText("The item in the Trash is no longer the one that was moved there.",
                          "Çöp Sepetindeki öğe artık oraya taşınmış olan öğe değil."),
           false});
      continue;
    }
    if (::lstat(original.c_str(), &info) == 0) {
      outcome.failures.push_back({original, overwriteReason(), false});
      continue;
    }
    std::error_code error;
    std::filesystem::create_directories(std::string(vorn::deletingLastPathComponent(original)), error);
    if (error) {
      outcome.failures.push_back({original, error.message(), false});
      continue;
    }
    // Never replaces: something that appeared since the check above wins.
    if (NoReplaceRename::current().move(AT_FDCWD, trashed.c_str(), AT_FDCWD, original.c_str()) != 0) {
      const int failure = errno;
      outcome.failures.push_back(
          {original, failure == EEXIST ? overwriteReason() : std::generic_category().message(failure), false});
      continue;
    }
    if (const auto infoFile = FreedesktopTrash::infoFileForTrashedItem(trashed)) {
      ::unlink(infoFile->c_str());
    }
    outcome.restoredBytes += receipt.reclaimedBytes;
    outcome.restoredItems.push_back(receipt);
  }
  return outcome;
}

}  // namespace sorvik
