#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/ViewModels/FilePicker.h"
#include "SorvikCore/Safety/IgnoredPlaces.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <unordered_set>
#include <utility>

// The shred queue and the shred itself: items enter past the protected-path
// guard and the ignore list, and leave when the shredder destroyed them (or
// by hand). The shredder runs on the user-initiated queue, one run at a time.

namespace sorvik {

void CleanWorkspaceViewModel::pickFilesForShredder() {
  if (!services_.filePicker) {
    return;
  }
  OpenPanelRequest request;
  request.prompt = t("Add to Shredder", "Öğütücüye Ekle");
  request.message = t("Select sensitive files or folders to securely overwrite and permanently erase.",
                      "Güvenle üzerine yazılıp kalıcı olarak silinecek hassas dosya veya klasörleri seçin.");
  request.canChooseFiles = true;
  request.canChooseDirectories = true;
  request.allowsMultipleSelection = true;
  const std::vector<std::string> chosen = services_.filePicker->chooseItems(request);
  if (!chosen.empty()) {
    addURLsToShredQueue(chosen);
  }
}

void CleanWorkspaceViewModel::addURLsToShredQueue(const std::vector<std::string>& urls) {
  // Judged on a worker: the guard's protected places, the list's places and
  // each item's judgement are read from the disk (a stat and an open an
  // item). The additions are judged and come back in the order they were
  // asked; one asked before the queue was cleared is dropped.
  services_.workQueues->startInOrder([urls, home = homeDirectory(), ignoredList = ignoredPaths.get(),
                                      epoch = shredQueueEpoch_, back = wayBack()] {
    ShredQueueScreening screening;
    // Protected places and the list's places are looked up once for the
    // whole request; each item is judged by its paths and its places.
    const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(home);
    const IgnoredPlaces ignoreList(ignoredList);
    for (const std::string& url : urls) {
      std::string path = vorn::standardizedPath(url);
      if (!SIPProtectedPathGuard::validate(path, guard).isAllowed()) {
        ++screening.blocked;
      } else if (ignoreList.isIgnored(path)) {
        ++screening.ignored;
      } else {
        screening.allowed.push_back(std::move(path));
      }
    }
    back.post([epoch, screening = std::move(screening)](CleanWorkspaceViewModel& viewModel) {
      viewModel.finishShredQueueAddition(epoch, screening);
    });
  });
}

void CleanWorkspaceViewModel::finishShredQueueAddition(uint64_t epoch, const ShredQueueScreening& screening) {
  if (epoch != shredQueueEpoch_) {
    return;
  }
  std::unordered_set<std::string> queued;
  for (const std::string& url : shredQueueURLs.get()) {
    queued.insert(vorn::standardizedPath(url));
  }
  std::vector<std::string> added;
  for (const std::string& path : screening.allowed) {
    if (queued.insert(path).second) {
      added.push_back(path);
    }
  }
  if (!added.empty()) {
    shredQueueURLs.mutate([&](std::vector<std::string>& queue) {
      queue.insert(queue.end(), added.begin(), added.end());
    });
  }

  // One toast: a refusal of the guard before one of the ignore list before
  // the count queued; what passed is queued whatever the toast says.
  const int64_t blocked = screening.blocked;
  const int64_t ignored = screening.ignored;
  if (blocked > 0) {
    const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(blocked), vorn::VornLanguage::en);
    const std::string countTr = vorn::vornGroupedCount(static_cast<int64_t>(blocked), vorn::VornLanguage::tr);
    showToast(t("Blocked " + count + " protected system path(s) from File Shredder.",
                countTr + " korumalı sistem yolu Dosya Öğütücü tarafından engellendi."),
              true);
  } else if (ignored > 0) {
    const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(ignored), vorn::VornLanguage::en);
    const std::string countTr = vorn::vornGroupedCount(static_cast<int64_t>(ignored), vorn::VornLanguage::tr);
    showToast(t("Blocked " + count + " Ignore List path(s) from permanent shredding.",
                "Yoksayılanlar Listesindeki " + countTr + " yol kalıcı öğütmeden korundu."),
              true);
  } else if (!added.empty()) {
    const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(added.size()), vorn::VornLanguage::en);
    const std::string countTr = vorn::vornGroupedCount(static_cast<int64_t>(added.size()), vorn::VornLanguage::tr);
    showToast(t("Queued " + count + " item(s) for secure shredding.",
                countTr + " öğe güvenli öğütme kuyruğuna eklendi."),
              false);
  }
}

void CleanWorkspaceViewModel::removeURLFromShredQueue(const std::string& url) {
  const std::string path = vorn::standardizedPath(url);
  shredQueueURLs.mutate([&](std::vector<std::string>& queue) {
    std::erase_if(queue, [&](const std::string& entry) { return vorn::standardizedPath(entry) == path; });
  });
}

void CleanWorkspaceViewModel::clearShredQueue() {
  ++shredQueueEpoch_;
  shredQueueURLs.set({});
}

std::string CleanWorkspaceViewModel::shredConfirmationMessage() const {
  const std::string passes = std::to_string(passCount(shredPassMode.get()));
  std::string text = t(
      "Each queued file is overwritten " + passes +
          " time(s) and then deleted for good; nothing goes to the Trash and it cannot be undone. On SSDs and "
          "copy-on-write file systems an overwrite may not reach the blocks that held the old contents.",
      "Kuyruktaki her dosyanın üzerine " + passes +
          " kez yazılır ve dosya kalıcı olarak silinir; hiçbir şey Çöp Sepetine gitmez ve geri alınamaz. SSD'lerde "
          "ve yazarken kopyalayan dosya sistemlerinde üzerine yazma eski içeriğin bloklarına ulaşmayabilir.");
  text += ' ';
  if (shredForceUnlock.get()) {
    text += t("Files locked against changes (the immutable flag) will have that lock cleared first. A lock that "
              "only an administrator may clear is left in place and that file is reported as failed.",
              "Değiştirilmeye karşı kilitli dosyaların (değiştirilemez işareti) kilidi önce kaldırılır. Yalnızca "
              "yöneticinin kaldırabileceği bir kilit yerinde kalır ve o dosya başarısız olarak bildirilir.");
  } else {
    text += t("Files locked against changes (the immutable flag) are left as they are and reported as failed.",
              "Değiştirilmeye karşı kilitli dosyalar (değiştirilemez işareti) olduğu gibi bırakılır ve başarısız "
              "olarak bildirilir.");
  }
  return text;
}

void CleanWorkspaceViewModel::executeConfirmedShred() {
  if (shredQueueURLs.get().empty() || isShredding.get()) {
    return;
  }
  const std::shared_ptr<const ShredEngine> shredder = services_.engines->makeShredder(homeDirectory());
  if (!shredder) {
    refuseUnavailableOperation("executeConfirmedShred");
    return;
  }
  showShredConfirmation.set(false);
  isShredding.set(true);
  const TaskHandle run = makeTaskHandle();
  services_.workQueues->startUserInitiated([shredder, run, back = wayBack(), queued = shredQueueURLs.get(),
                                            mode = shredPassMode.get(), unlock = shredForceUnlock.get(),
                                            queues = services_.workQueues.get(), store = historyStore,
                                            language = language.get(), changes = folderChanges_]() mutable {
    // A scan reading the disk meanwhile lists the folders the shredder
    // changes whole from now on.
    const std::unique_ptr<FolderChangeWatch::Cleanup> cleanup = changes->beginCleanup(foldersChangedBy(queued));
    const std::unordered_map<std::string, MovedItem::File> files =
        cleanup->scanWalking() ? filesAmong(queued) : std::unordered_map<std::string, MovedItem::File>{};
    ShredOutcome outcome = shredder->shred(queued, mode, unlock, run.cancellation());
    cleanup->tell([&] { return removalChanges(queued, files); });
    // Recorded here, not on the way back, which a quit during the run
    // never delivers: what is gone for good is in the history.
    // A file with another name (a hard link) is unlinked but not
    // overwritten, and counts too.
    const auto unlinkedOnly = static_cast<int64_t>(outcome.unlinkedWithoutOverwrite.size());
    if (outcome.shreddedFiles >= 1 || unlinkedOnly >= 1) {
      std::string summary = cleanupSummary::text(
          cleanupSummary::Form::shredded,
          {std::to_string(outcome.shreddedFiles), std::to_string(passCount(mode))}, language);
      if (unlinkedOnly > 0) {
        summary += cleanupSummary::text(cleanupSummary::Tail::unlinkedOnly, {std::to_string(unlinkedOnly)}, language);
      }
      recordInHistory(*queues, store, back,
                      [count = outcome.shreddedFiles + unlinkedOnly, bytes = outcome.freedBytes,
                       summary](const CleanupHistoryStore& history) {
                        return history.recordCleanup("shredder", count, bytes, summary);
                      });
    }
    back.post([outcome = std::move(outcome), queued = std::move(queued),
               mode](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishShred(std::move(outcome), queued, mode);
    });
    cleanup->end();
  });
  // The shredder itself refuses to run while the list cannot be read; this
  // names the list before its refusal comes back.
  warnOfUnreadableIgnoreListOnce();
}

void CleanWorkspaceViewModel::finishShred(ShredOutcome outcome, const std::vector<std::string>& queued,
                                          ShredPassMode mode) {
  isShredding.set(false);
  lastShredOutcome.set(outcome);

  // An item is gone only when nothing at it or inside it failed: a folder
  // whose files partly survived stays queued and stays in every result.
  std::unordered_set<std::string> removed;
  for (const std::string& url : queued) {
    removed.insert(vorn::standardizedPath(url));
  }
  std::unordered_set<std::string> surviving;
  const auto keep = [&](const std::string& path) {
    if (removed.erase(path) > 0) {
      surviving.insert(path);
    }
  };
  for (const CleanupFailure& failure : outcome.failures) {
    const std::string path = vorn::standardizedPath(failure.url);
    keep(path);
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      keep(path.substr(0, slash));
    }
  }
  const int64_t survivingItems = static_cast<int64_t>(surviving.size());
  reconcileRemovedPaths(removed);
  refreshVolumes();
  if (!removed.empty()) {
    refreshTrashBins();  // a shredded item may have lain in the Trash
  }

  // A file with another name (a hard link) is unlinked but not overwritten:
  // its data lives on under the other names, and the user is told so.
  const auto unlinkedOnly = static_cast<int64_t>(outcome.unlinkedWithoutOverwrite.size());
  // What another program removed before the run left the queue and every
  // result with the rest (it is in `removed`), and is said plainly.
  vorn::VornBilingualText goneText;
  if (const auto gone = static_cast<int64_t>(outcome.alreadyGone.size()); gone > 0) {
    const std::string number = vorn::vornGroupedCount(static_cast<int64_t>(gone), vorn::VornLanguage::en);
    const std::string numberTr = vorn::vornGroupedCount(static_cast<int64_t>(gone), vorn::VornLanguage::tr);
    goneText = gone == 1 ? t("1 queued item was already gone from the disk; it was taken out of the queue.",
                             "Kuyruktaki 1 öğe zaten diskte yoktu; kuyruktan çıkarıldı.")
                         : t(number + " queued items were already gone from the disk; they were taken out of the queue.",
                             "Kuyruktaki " + numberTr + " öğe zaten diskte yoktu; kuyruktan çıkarıldı.");
  }
  if (outcome.shreddedFiles < 1 && unlinkedOnly < 1) {
    if (!outcome.failures.empty()) {
      vorn::VornBilingualText text = vorn::VornBilingualText::untranslated(outcome.failures.front().reason);
      if (!goneText.empty()) {
        text += " " + goneText;
      }
      showToast(text, true);
    } else if (!goneText.empty()) {
      showToast(goneText, false);
    }
    return;
  }
  const std::string files = vorn::vornGroupedCount(static_cast<int64_t>(outcome.shreddedFiles), vorn::VornLanguage::en);
  const std::string filesTr = vorn::vornGroupedCount(static_cast<int64_t>(outcome.shreddedFiles), vorn::VornLanguage::tr);
  const std::string passes = std::to_string(passCount(mode));
  // What the disk got back (blocks, a file of several names only with its
  // last name), not the lengths overwritten.
  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(outcome.freedBytes);
  const std::string unlinked = vorn::vornGroupedCount(static_cast<int64_t>(unlinkedOnly), vorn::VornLanguage::en);
  const std::string unlinkedTr = vorn::vornGroupedCount(static_cast<int64_t>(unlinkedOnly), vorn::VornLanguage::tr);
  // (The run's worker recorded it in the history.)

  // Some items survived: say how many, and that what holds them is still
  // queued, rather than report the run as a clean success. A folder that
  // stayed only because of what stays inside it is not counted again.
  const std::string failures = vorn::vornGroupedCount(static_cast<int64_t>(outcome.itemsLeft()), vorn::VornLanguage::en);
  const std::string failuresTr = vorn::vornGroupedCount(static_cast<int64_t>(outcome.itemsLeft()), vorn::VornLanguage::tr);
  const std::string kept = vorn::vornGroupedCount(static_cast<int64_t>(survivingItems), vorn::VornLanguage::en);
  const std::string keptTr = vorn::vornGroupedCount(static_cast<int64_t>(survivingItems), vorn::VornLanguage::tr);
  vorn::VornBilingualText text;
  if (outcome.shreddedFiles >= 1 && outcome.failures.empty()) {
    text = t("Permanently shredded " + files + " file(s) (" + size.english + ") with " + passes + "-pass overwrite.",
             filesTr + " dosya (" + size.turkish + ") " + passes + " geçişli üzerine yazma ile kalıcı silindi.");
  } else if (outcome.shreddedFiles >= 1) {
    text = t("Shredded " + files + " file(s) (" + size.english + "), but " + failures +
                 " item(s) could not be shredded; " + kept + " item(s) stay in the queue.",
             filesTr + " dosya (" + size.turkish + ") öğütüldü, ancak " + failuresTr + " öğe öğütülemedi; " + keptTr +
                 " öğe kuyrukta kalıyor.");
  }
  // Chosen items inside a shredded folder went with it; their files are
  // counted above.
  if (!outcome.removedWithFolder.empty()) {
    const std::string within =
        vorn::vornGroupedCount(static_cast<int64_t>(outcome.removedWithFolder.size()), vorn::VornLanguage::en);
    const std::string withinTr =
        vorn::vornGroupedCount(static_cast<int64_t>(outcome.removedWithFolder.size()), vorn::VornLanguage::tr);
    text += (text.empty() ? "" : " ") +
            t(within + " chosen item(s) lay inside a shredded folder and went with it.",
              "Seçilen " + withinTr + " öğe öğütülen bir klasörün içindeydi ve onunla birlikte gitti.");
  }
  if (unlinkedOnly > 0) {
    text += (text.empty() ? "" : " ") +
            t(unlinked + " file(s) were removed but not overwritten: other names (hard links) still hold their data.",
              unlinkedTr + " dosya silindi ama üzerine yazılmadı: verileri başka adlar (sabit bağlantılar) altında "
                         "duruyor.");
    if (outcome.shreddedFiles < 1 && !outcome.failures.empty()) {
      text += t(" " + failures + " item(s) could not be shredded; " + kept + " item(s) stay in the queue.",
                " " + failuresTr + " öğe öğütülemedi; " + keptTr + " öğe kuyrukta kalıyor.");
    }
  }
  if (!goneText.empty()) {
    text += (text.empty() ? "" : " ") + goneText;
  }
  showToast(text, !outcome.failures.empty() || unlinkedOnly > 0);
}

}  // namespace sorvik
