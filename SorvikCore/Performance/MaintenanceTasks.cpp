// The nine maintenance chores. Here they map to the Linux tool that does the
// same job: systemd-resolved's cache (resolvectl), the user's desktop and
// MIME databases (update-desktop-database, update-mime-database), fontconfig's
// caches (fc-cache), the freedesktop thumbnail folder, the status of the
// desktop's file search index (tracker3 on GNOME, balooctl on KDE) and the
// desktop's Trash. Thinning snapshots and pruning Xcode's simulators have no
// counterpart and say so; neither reports success. The chores that delete
// (the thumbnail and font caches, the Trash) delete for good the guarded
// way, honour the ignore list and say what they deleted.

#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Platform/OpenedFolderHandOff.h"
#include "SorvikCore/Safety/ForGoodRemoval.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/SystemJunk/TrashEmptyingSummary.h"
#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornProcessTimeLimit.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/Uuid.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <map>
#include <system_error>

namespace sorvik {
namespace {

using vorn::VornBilingualText;

MaintenanceTaskResult resultOf(MaintenanceTaskKind kind, bool succeeded, VornBilingualText summary,
                               std::string detailOutput = {}) {
  return MaintenanceTaskResult{vorn::uuid::randomUppercase(), kind,          succeeded, std::move(summary),
                               std::move(detailOutput),       std::chrono::system_clock::now()};
}

// "120", "0.25": a limit in seconds as people write it.
std::string secondsText(std::chrono::milliseconds limit) {
  std::string text = vorn::number::fixed(static_cast<double>(limit.count()) / 1000.0, 3);
  while (text.back() == '0') {
    text.pop_back();
  }
  if (text.back() == '.') {
    text.pop_back();
  }
  return text;
}

std::string joinedLines(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) {
      continue;
    }
    if (!joined.empty()) {
      joined += '\n';
    }
    joined += part;
  }
  return joined;
}

// What a tool says with each folder it was handed by a stand-in path named
// by the path the user knows it by: "/proc/<pid>/fd/3" means nothing to
// the user, and names no folder once the descriptor is closed. A stand-in
// counts where it ends a path's component (so "/proc/1/fd/3" is not taken
// out of "/proc/1/fd/31"); the longer ones are replaced first.
std::string namingFoldersAsShown(std::string text, std::vector<std::pair<std::string, std::string>> shownAs) {
  std::sort(shownAs.begin(), shownAs.end(),
            [](const auto& left, const auto& right) { return left.first.size() > right.first.size(); });
  const auto continuesName = [](char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '_' || character == '-' ||
           character == '.';
  };
  for (const auto& [standIn, shown] : shownAs) {
    if (standIn.empty()) {
      continue;
    }
    for (size_t found = text.find(standIn); found != std::string::npos; found = text.find(standIn, found)) {
      const size_t end = found + standIn.size();
      if (end < text.size() && continuesName(text[end])) {
        found = end;
        continue;
      }
      text.replace(found, standIn.size(), shown);
      found += shown.size();
    }
  }
  return text;
}

VornBilingualText toolNotFound(std::string tool) {
  const vorn::VornProcessError error = vorn::VornProcessError::binaryNotFound(std::move(tool));
  return VornBilingualText::of([&error](vorn::VornLanguage language) { return error.localizedDescription(language); });
}

// What clearing a cache folder did: the files it deleted for good, the
// bytes that freed, and every item it left, as "<path>: <reason>".
struct CacheClearing {
  int64_t files = 0;
  int64_t bytes = 0;
  std::vector<std::string> left;

  // "3 file(s) deleted for good (12 KB)" and its Turkish.
  VornBilingualText deleted() const {
    const std::string count = std::to_string(files);
    const VornBilingualText size = vorn::VornByteFormatter::formatBilingual(bytes);
    return {count + " file(s) deleted for good (" + size.english + ")",
            count + " dosya kalıcı olarak silindi (" + size.turkish + ")"};
  }
  // "; 2 item(s) left. First: <path>: <reason>" and its Turkish.
  VornBilingualText leftOver() const {
    const std::string count = std::to_string(left.size());
    return {"; " + count + " item(s) left. First: " + left.front(),
            "; " + count + " öğe bırakıldı. İlk: " + left.front()};
  }
  // The tool-like record of the run, in English as a tool's output would be.
  std::string record(std::string_view what) const {
    std::vector<std::string> lines{"Deleted " + std::to_string(files) + " " + std::string(what) +
                                   " file(s) for good, " + vorn::VornByteFormatter::format(bytes) + "."};
    lines.insert(lines.end(), left.begin(), left.end());
    return joinedLines(lines);
  }
};

// Deletes everything inside the opened cache folder for good; the folder
// itself stays. Every item goes through the folder opened once, judged by
// the protected-path guard and the ignore list first, so a folder swapped
// for a link while the chore runs cannot redirect it.
CacheClearing clearOpenedCacheFolder(const RemovalFolder& opened, const std::string& homeDirectory,
                                     const std::string& ignoreListFile) {
  CacheClearing clearing;
  RemovalJudge judge(homeDirectory, ignoreListFile);
  LinkedFileRelease linkedFiles;
  for (const RawBulkEntry& entry : opened.entries()) {
    EntryRemoval removal = opened.removeEntry(entry.name, judge);
    const RemovedFiles& removed = removal.removed;
    clearing.files = saturatingAdd(clearing.files, removed.files);
    clearing.bytes = saturatingAdd(clearing.bytes, saturatingAdd(removed.allocatedBytes, linkedFiles.release(removed.linkedNames, removed.sharedExtents)));
    if (removal.problem) {
      clearing.left.push_back(removal.problemPath + ": " + removal.problem->reason);
    }
  }
  return clearing;
}

// The same for the folder at `folder`, opened here (a folder that is a link
// is not entered). A missing folder, or a link or file in its place, holds
// nothing to clear; one that cannot be opened is left, with the reason.
CacheClearing clearCacheFolder(const std::string& folder, const std::string& homeDirectory,
                               const std::string& ignoreListFile) {
  const std::string path = vorn::standardizedPath(folder);
  const std::optional<RemovalFolder> opened = RemovalFolder::open(path);
  if (opened) {
    return clearOpenedCacheFolder(*opened, homeDirectory, ignoreListFile);
  }
  const int failure = errno;
  CacheClearing clearing;
  if (failure == ENOENT || failure == ENOTDIR) {
    return clearing;
  }
  const std::optional<PathSafetyResult> refusal = SIPProtectedPathGuard::refusalOfUnopenedFolder(failure);
  clearing.left.push_back(path + ": " +
                          (refusal ? refusal->reason() : std::error_code(failure, std::generic_category()).message()));
  return clearing;
}

// The folder at `path` (standardised), opened once to be handed to a
// program run on it: the links on the way to it followed as its path names
// them, the folder itself never a link. Nothing with errno set otherwise.
std::optional<vorn::UniqueDescriptor> openFolderToHandOff(const std::string& path) {
  vorn::UniqueDescriptor folder(vorn::openWithoutMagicLinks(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    return std::nullopt;
  }
  return folder;
}

}  // namespace

MaintenanceTaskResult PerformanceAndMaintenanceService::runSimpleTool(MaintenanceTaskKind kind,
                                                                      const std::filesystem::path& executable,
                                                                      const std::vector<std::string>& arguments,
                                                                      const VornBilingualText& successText) const {
  return runToolWithLimit(kind, executable, arguments, successText, environment_.toolTimeLimit);
}

MaintenanceTaskResult PerformanceAndMaintenanceService::runToolWithLimit(
    MaintenanceTaskKind kind, const std::filesystem::path& executable, const std::vector<std::string>& arguments,
    const VornBilingualText& successText, std::chrono::milliseconds limit,
    std::optional<std::map<std::string, std::string>> variables,
    const std::vector<std::pair<std::string, std::string>>& shownAs) const {
  const std::string name = executable.filename().string();
  if (!vorn::VornBinaryLocator::isExecutableFile(executable)) {
    return resultOf(kind, false, toolNotFound(name));
  }
  std::optional<vorn::VornProcessResult> result;
  try {
    vorn::VornProcessRunner::Options options;
    options.environment = std::move(variables);
    result = vorn::VornProcessRunner::runWithin(executable, arguments, limit, std::move(options));
  } catch (const std::system_error& error) {
    return resultOf(kind, false, VornBilingualText::untranslated(error.code().message()));
  } catch (const vorn::VornProcessError& error) {  // stopped with its job
    return resultOf(kind, false,
                    {error.localizedDescription(vorn::VornLanguage::en), error.localizedDescription(vorn::VornLanguage::tr)});
  }
  if (!result) {
    const std::string seconds = secondsText(limit);
    return resultOf(kind, false,
                    {"'" + name + "' did not finish within " + seconds + " seconds.",
                     "'" + name + "' " + seconds + " saniye içinde bitmedi."});
  }
  const std::string detail = namingFoldersAsShown(
      joinedLines({std::string(vorn::unicode::trimmingWhitespace(result->stdoutString())),
                   std::string(vorn::unicode::trimmingWhitespace(result->stderrString()))}),
      shownAs);
  if (result->exitCode == 0) {
    return resultOf(kind, true, successText, detail);
  }
  const std::string said = detail.empty() ? "Exited with code " + std::to_string(result->exitCode) : detail;
  return resultOf(kind, false, VornBilingualText::untranslated(said), detail);
}

MaintenanceTaskResult PerformanceAndMaintenanceService::runLocatedTool(MaintenanceTaskKind kind, std::string_view tool,
                                                                       const std::vector<std::string>& arguments,
                                                                       const VornBilingualText& successText) const {
  const std::optional<std::filesystem::path> executable = environment_.locateTool(tool);
  if (!executable) {
    return resultOf(kind, false, toolNotFound(std::string(tool)));
  }
  return runSimpleTool(kind, *executable, arguments, successText);
}

MaintenanceTaskResult PerformanceAndMaintenanceService::runMaintenanceTask(MaintenanceTaskKind kind) const {
  using enum MaintenanceTaskKind;
  const auto text = [](std::string english, std::string turkish) {
    return VornBilingualText(std::move(english), std::move(turkish));
  };
  switch (kind) {
    case flushDNSCache:
      return runLocatedTool(kind, "resolvectl", {"flush-caches"},
                            text("DNS resolver cache flushed.", "DNS önbelleği başarıyla temizlendi."));
    case rebuildLaunchServices:
      return rebuildApplicationDatabases(text("User desktop and MIME databases rebuilt.",
                                              "Kullanıcı masaüstü ve MIME veritabanları yenilendi."));
    case resetQuickLookCache:
      return resetThumbnailCache();
    case clearUserFontCache:
      // As the administrator fc-cache writes the system's caches (the first
      // cache folder it can write), and cleans every cache folder it can
      // write: the chore is a user's own cache, which fc-cache reaches as
      // that user only.
      if (environment_.userID == 0) {
        return resultOf(kind, false,
                        text("Not run as the administrator: fc-cache would rebuild the system's font caches too. "
                             "Start Sorvik as your own user to clear your font cache.",
                             "Yönetici olarak çalıştırılmadı: fc-cache sistemin yazı tipi önbelleklerini de yeniden "
                             "oluştururdu. Kendi yazı tipi önbelleğinizi temizlemek için Sorvik'i kendi "
                             "kullanıcınızla başlatın."));
      }
      return clearFontCache();
    case verifySpotlightIndex:
      return checkSearchIndexes();
    case thinLocalSnapshots:
    case pruneUnavailableSimulators:
      return resultOf(kind, false, text("Not available on Linux.", "Linux'ta kullanılamaz."));
    case emptyUserTrash:
      return emptyTrash();
    case optimizeRAM:
      return relieveMemoryPressure();
  }
  return resultOf(kind, false, text("Not available on Linux.", "Linux'ta kullanılamaz."));
}

MaintenanceTaskResult PerformanceAndMaintenanceService::rebuildApplicationDatabases(
    const VornBilingualText& successText) const {
  constexpr MaintenanceTaskKind kind = MaintenanceTaskKind::rebuildLaunchServices;
  struct Database {
    std::string_view tool;
    std::string folder;
    std::optional<std::string> source;  // what must be in the folder for it to be rebuilt
  };
  // A database the user has no folder for has nothing to rebuild: the MIME
  // tool refuses a folder without the "packages" that it is built from.
  const std::vector<Database> databases{
      {"update-desktop-database", vorn::appendingPathComponent(environment_.dataHome, "applications"), std::nullopt},
      {"update-mime-database", vorn::appendingPathComponent(environment_.dataHome, "mime"), "packages"},
  };
  // Each tool writes into the folder it is given: it is given the folder
  // opened and checked here (no link, a folder), through this process's
  // descriptor, so a folder swapped for a link meanwhile (to ~/Documents,
  // say) cannot make it write there. A folder that is a link is no
  // database of the user's.
  struct Run {
    std::filesystem::path tool;
    vorn::UniqueDescriptor folder;
    std::string shownAs;  // the folder's path, as the user knows it
  };
  std::vector<Run> runs;
  for (const Database& database : databases) {
    const std::string path = vorn::standardizedPath(database.folder);
    std::optional<vorn::UniqueDescriptor> folder = openFolderToHandOff(path);
    struct stat source {};
    if (!folder || (database.source && (::fstatat(folder->get(), database.source->c_str(), &source,
                                                  AT_SYMLINK_NOFOLLOW) != 0 ||
                                        !S_ISDIR(source.st_mode)))) {
      continue;
    }
    const std::optional<std::filesystem::path> tool = environment_.locateTool(database.tool);
    if (!tool) {
      return resultOf(kind, false, toolNotFound(std::string(database.tool)));
    }
    runs.push_back(Run{*tool, std::move(*folder), path});
  }
  if (runs.empty()) {
    return resultOf(kind, true,
                    {"No user desktop or MIME database to rebuild.",
                     "Yenilenecek kullanıcı masaüstü veya MIME veritabanı yok."});
  }
  std::vector<std::string> details;
  for (const Run& run : runs) {
    const std::string handedOff = openedFolderPath(run.folder.get());
    MaintenanceTaskResult result = runToolWithLimit(kind, run.tool, {handedOff}, successText,
                                                    environment_.toolTimeLimit, {}, {{handedOff, run.shownAs}});
    if (!result.succeeded) {
      return result;
    }
    details.push_back(std::move(result.detailOutput));
  }
  return resultOf(kind, true, successText, joinedLines(details));
}

MaintenanceTaskResult PerformanceAndMaintenanceService::resetThumbnailCache() const {
  constexpr MaintenanceTaskKind kind = MaintenanceTaskKind::resetQuickLookCache;
  // The folder itself stays; everything in it (the size folders and the
  // failure records) goes.
  const CacheClearing clearing = clearCacheFolder(vorn::appendingPathComponent(environment_.cacheHome, "thumbnails"),
                                                  homeDirectory_, environment_.ignoreListFile);
  const std::string record = clearing.record("thumbnail");
  if (!clearing.left.empty()) {
    return resultOf(kind, false,
                    VornBilingualText("File manager thumbnail cache partly reset: ",
                                      "Dosya yöneticisi küçük resim önbelleği kısmen sıfırlandı: ") +
                        clearing.deleted() + clearing.leftOver(),
                    record);
  }
  return resultOf(kind, true,
                  VornBilingualText("File manager thumbnail cache reset: ",
                                    "Dosya yöneticisi küçük resim önbelleği sıfırlandı: ") +
                      clearing.deleted() + ".",
                  record);
}

MaintenanceTaskResult PerformanceAndMaintenanceService::clearFontCache() const {
  constexpr MaintenanceTaskKind kind = MaintenanceTaskKind::clearUserFontCache;
  // The user's caches are deleted here, the guarded way, and fc-cache then
  // builds them again; "fc-cache -r" would erase whatever cache folder it
  // could write, ignore list or not.
  const std::optional<std::filesystem::path> tool = environment_.locateTool("fc-cache");
  if (!tool) {
    return resultOf(kind, false, toolNotFound("fc-cache"));
  }
  const std::string path = vorn::standardizedPath(vorn::appendingPathComponent(environment_.cacheHome, "fontconfig"));
  std::optional<RemovalFolder> folder = RemovalFolder::open(path);
  int openError = folder ? 0 : errno;
  if (openError == ENOENT) {
    // fc-cache would make it by its path; it is made here, and opened.
    std::error_code ignored;  // what cannot be made shows when it is opened
    std::filesystem::create_directories(environment_.cacheHome, ignored);
    ::mkdir(path.c_str(), 0755);
    folder = RemovalFolder::open(path);
    openError = folder ? 0 : errno;
  }
  if (!folder) {
    const VornBilingualText notRebuilt("User font caches not rebuilt: the cache folder " + path,
                                       "Kullanıcı yazı tipi önbellekleri yeniden oluşturulmadı: önbellek klasörü " +
                                           path);
    if (openError == ELOOP || openError == ENOTDIR) {
      return resultOf(kind, false,
                      notRebuilt + VornBilingualText(" is a link or no folder; fc-cache was not run, so that it "
                                                     "writes nowhere else.",
                                                     " bir bağlantı ya da klasör değil; fc-cache başka bir yere "
                                                     "yazmasın diye çalıştırılmadı."));
    }
    const std::string reason = std::error_code(openError, std::generic_category()).message();
    return resultOf(kind, false,
                    notRebuilt + VornBilingualText(" could not be opened (" + reason + ").",
                                                   " açılamadı (" + reason + ")."));
  }
  const CacheClearing clearing = clearOpenedCacheFolder(*folder, homeDirectory_, environment_.ignoreListFile);
  const std::string record = clearing.record("font cache");
  if (!clearing.left.empty()) {
    // What stays is not rebuilt over: fc-cache cleans its cache folders.
    return resultOf(kind, false,
                    VornBilingualText("User font caches not rebuilt: ",
                                      "Kullanıcı yazı tipi önbellekleri yeniden oluşturulmadı: ") +
                        clearing.deleted() + clearing.leftOver(),
                    record);
  }
  // fc-cache writes into $XDG_CACHE_HOME/fontconfig by its path. It is
  // given a cache folder of the application's own whose "fontconfig" leads
  // to the folder emptied here, held open until it ends: whatever the
  // user's path names meanwhile (a link to ~/Documents), it writes there
  // and nowhere else.
  std::error_code error;
  const std::string handedOff = openedFolderPath(folder->descriptor());
  const std::optional<PrivateLinkFolder> cacheHome = PrivateLinkFolder::make("fontconfig", handedOff, error);
  if (!cacheHome) {
    return resultOf(kind, false,
                    VornBilingualText("User font caches erased but not rebuilt: ",
                                      "Kullanıcı yazı tipi önbellekleri silindi ama yeniden oluşturulamadı: ") +
                        clearing.deleted() + "; " +
                        VornBilingualText("no private cache folder for fc-cache could be made (" + error.message() +
                                              ").",
                                          "fc-cache için özel bir önbellek klasörü oluşturulamadı (" +
                                              error.message() + ")."),
                    record);
  }
  const MaintenanceTaskResult rebuilt =
      runToolWithLimit(kind, *tool, {},
                       VornBilingualText("User font caches erased and rebuilt: ",
                                         "Kullanıcı yazı tipi önbellekleri silinip yeniden oluşturuldu: ") +
                           clearing.deleted() + ".",
                       environment_.toolTimeLimit, std::map<std::string, std::string>{{"XDG_CACHE_HOME", cacheHome->path()}},
                       {{handedOff, path}, {cacheHome->path() + "/fontconfig", path}});
  if (rebuilt.succeeded) {
    return resultOf(kind, true, rebuilt.summary, joinedLines({record, rebuilt.detailOutput}));
  }
  return resultOf(kind, false,
                  VornBilingualText("User font caches erased but not rebuilt: ",
                                    "Kullanıcı yazı tipi önbellekleri silindi ama yeniden oluşturulamadı: ") +
                      clearing.deleted() + "; fc-cache: " + rebuilt.summary,
                  joinedLines({record, rebuilt.detailOutput}));
}

MaintenanceTaskResult PerformanceAndMaintenanceService::checkSearchIndexes() const {
  constexpr MaintenanceTaskKind kind = MaintenanceTaskKind::verifySpotlightIndex;
  // GNOME's indexer, then KDE's: a system may carry both, and each answers
  // for its own index only.
  static constexpr std::array<std::string_view, 2> indexers{"tracker3", "balooctl"};
  std::vector<std::string> asked;
  std::vector<std::string> sections;
  std::optional<VornBilingualText> firstFailure;
  for (const std::string_view indexer : indexers) {
    const std::optional<std::filesystem::path> tool = environment_.locateTool(indexer);
    if (!tool) {
      continue;
    }
    const std::string name(indexer);
    const MaintenanceTaskResult run = runToolWithLimit(kind, *tool, {"status"}, {}, environment_.queryTimeLimit);
    const std::string said =
        run.detailOutput.empty() && !run.succeeded ? run.summary.english : run.detailOutput;
    sections.push_back(said.empty() ? name + " status:" : name + " status:\n" + said);
    asked.push_back(name);
    if (!run.succeeded && !firstFailure) {
      firstFailure = name + " status: " + run.summary;
    }
  }
  if (asked.empty()) {
    return resultOf(kind, false,
                    {"No desktop search indexer is installed: neither tracker3 (GNOME) nor balooctl (KDE) was found.",
                     "Masaüstü arama indeksleyicisi kurulu değil: ne tracker3 (GNOME) ne de balooctl (KDE) "
                     "bulundu."});
  }
  if (firstFailure) {
    return resultOf(kind, false, *std::move(firstFailure), joinedLines(sections));
  }
  const std::string english = asked.size() == 1 ? asked[0] : asked[0] + " and " + asked[1];
  const std::string turkish = asked.size() == 1 ? asked[0] : asked[0] + " ve " + asked[1];
  return resultOf(kind, true,
                  {"Search index status checked with " + english + ".",
                   "Arama indeksi durumu " + turkish + " ile denetlendi."},
                  joinedLines(sections));
}

MaintenanceTaskResult PerformanceAndMaintenanceService::emptyTrash() const {
  const TrashEmptyingSummary summary = TrashEmptyingSummary::of(environment_.emptyTrash());
  return resultOf(MaintenanceTaskKind::emptyUserTrash, summary.succeeded, summary.summary, summary.detailOutput);
}

MaintenanceTaskResult PerformanceAndMaintenanceService::relieveMemoryPressure() const {
  constexpr MaintenanceTaskKind kind = MaintenanceTaskKind::optimizeRAM;
  const MemoryTelemetrySnapshot before = environment_.sampleMemory();
  const auto sentence = [](const MemoryTelemetrySnapshot& sample, std::string_view englishStart,
                           std::string_view turkishStart) {
    const VornBilingualText size = vorn::VornByteFormatter::formatBilingual(sample.freeBytes);
    return VornBilingualText(std::string(englishStart) + " — " + size.english + " available, pressure: " +
                                 displayName(sample.pressure, vorn::VornLanguage::en) + ".",
                             std::string(turkishStart) + " — " + size.turkish + " boş, basınç: " +
                                 displayName(sample.pressure, vorn::VornLanguage::tr) + ".");
  };
  const std::shared_ptr<const MemoryOffloadSibling>& sibling = environment_.memorySibling;
  if (sibling == nullptr || !sibling->isPresent()) {
    return resultOf(kind, true, sentence(before, "Memory telemetry refreshed", "Bellek verileri tazelendi"));
  }
  const MemoryOffloadOutcome outcome = sibling->requestSmartOffload(memoryOffloadTimeout);
  if (!outcome.succeeded) {
    // The request failed or timed out: nothing was freed, and the result
    // says so with what the sibling reported.
    return resultOf(kind, false, sentence(before, "Memory offload did not complete", "Bellek rahatlatma tamamlanmadı"),
                    joinedLines({outcome.summary, outcome.stdout}));
  }
  if (!outcome.summary.empty()) {
    // The sibling's own words, in whatever language it wrote them.
    return resultOf(kind, true, VornBilingualText::untranslated(outcome.summary), outcome.stdout);
  }
  const MemoryTelemetrySnapshot after = environment_.sampleMemory();
  const VornBilingualText size = vorn::VornByteFormatter::formatBilingual(after.freeBytes);
  return resultOf(kind, true,
                  {"Tindle offload completed (Available: " + size.english + ").",
                   "Tindle bellek rahatlatma tamamlandı (Boş: " + size.turkish + ")."},
                  outcome.stdout);
}

}  // namespace sorvik
