#include "SorvikCore/Safety/CleanupHistoryStore.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Safety/JsonStoreFile.h"
#include "SorvikCore/Safety/StoreFileLock.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/StoredPathText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/Uuid.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace sorvik {
namespace {

Date nowInWholeSeconds() {
  return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

// A UUID text in any letter case, upper-cased; nothing for other text.
std::optional<std::string> uuidText(const std::string& text) {
  if (text.size() != 36) {
    return std::nullopt;
  }
  std::string upper = text;
  for (size_t index = 0; index < upper.size(); ++index) {
    const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
    if (hyphen != (upper[index] == '-') || (!hyphen && !std::isxdigit(static_cast<unsigned char>(upper[index])))) {
      return std::nullopt;
    }
    upper[index] = vorn::ascii::uppercased(upper[index]);
  }
  return upper;
}

std::optional<int64_t> integerValue(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) {
    return value.get<int64_t>();
  }
  return std::nullopt;
}

constexpr std::array<std::string_view, 8> documentKeys{
    "countedTrashItems", "entries",           "lastHealthScore",   "lastSmartScanDate", "lastTrashMoveEntry",
    "lastTrashMoveItems", "totalItemsCleaned", "totalReclaimedBytes"};
constexpr std::array<std::string_view, 6> entryKeys{"id", "itemCount", "module", "reclaimedBytes", "summary",
                                                   "timestamp"};

std::optional<CleanupHistoryEntry> decodeEntry(const nlohmann::json& element) {
  if (!element.is_object()) {
    return std::nullopt;
  }
  for (const std::string_view key : entryKeys) {
    if (!element.contains(key)) {
      return std::nullopt;
    }
  }
  const nlohmann::json& id = element["id"];
  const nlohmann::json& timestamp = element["timestamp"];
  const nlohmann::json& module = element["module"];
  const nlohmann::json& summary = element["summary"];
  if (!id.is_string() || !timestamp.is_string() || !module.is_string() || !summary.is_string()) {
    return std::nullopt;
  }
  const auto uuid = uuidText(id.get<std::string>());
  const auto date = vorn::iso8601::parse(timestamp.get<std::string>());
  const auto itemCount = integerValue(element["itemCount"]);
  const auto reclaimedBytes = integerValue(element["reclaimedBytes"]);
  if (!uuid || !date || !itemCount || !reclaimedBytes) {
    return std::nullopt;
  }
  CleanupHistoryEntry entry(*uuid, *date, module.get<std::string>(), 0, 0, summary.get<std::string>());
  // Values read from the file stand as they were written, negative or not.
  entry.itemCount = *itemCount;
  entry.reclaimedBytes = *reclaimedBytes;
  return entry;
}

std::optional<CountedTrashItem> decodeCountedTrashItem(const nlohmann::json& element) {
  if (!element.is_object()) {
    return std::nullopt;
  }
  const auto path = element.find("trashPath");
  const auto bytes = element.find("reclaimedBytes");
  if (path == element.end() || bytes == element.end() || !path->is_string()) {
    return std::nullopt;
  }
  const std::optional<int64_t> counted = integerValue(*bytes);
  if (!counted) {
    return std::nullopt;
  }
  return CountedTrashItem{vorn::pathOfStoredText(path->get<std::string>()), *counted};
}

// One receipt of the latest move: where the item lay, where it lies in the
// Trash, and what its move counted.
std::optional<TrashedItemRecord> decodeMovedItem(const nlohmann::json& element) {
  if (!element.is_object()) {
    return std::nullopt;
  }
  const auto original = element.find("originalPath");
  const auto trashed = element.find("trashPath");
  const auto bytes = element.find("reclaimedBytes");
  if (original == element.end() || trashed == element.end() || bytes == element.end() || !original->is_string() ||
      !trashed->is_string()) {
    return std::nullopt;
  }
  const std::optional<int64_t> counted = integerValue(*bytes);
  if (!counted) {
    return std::nullopt;
  }
  return TrashedItemRecord{vorn::pathOfStoredText(original->get<std::string>()),
                           vorn::pathOfStoredText(trashed->get<std::string>()), *counted};
}

// Where an item lies in the Trash, as the counted items name it.
std::optional<std::string> trashPathOf(const TrashedItemRecord& record) {
  if (!record.resultingTrashURL || record.resultingTrashURL->empty()) {
    return std::nullopt;
  }
  return vorn::standardizedPath(*record.resultingTrashURL);
}

// Takes out of the latest move the items `gone` names (by their path in the
// Trash); the move is forgotten once none is left.
template <typename Gone>
void forgetMovedItems(std::optional<LastTrashMove>& move, const Gone& gone) {
  if (!move) {
    return;
  }
  std::erase_if(move->items, [&](const TrashedItemRecord& record) {
    const std::optional<std::string> path = trashPathOf(record);
    return path && gone(*path);
  });
  if (move->items.empty()) {
    move.reset();
  }
}

// The counted items by their path in the Trash.
std::unordered_map<std::string_view, size_t> countedByPath(const std::vector<CountedTrashItem>& items) {
  std::unordered_map<std::string_view, size_t> byPath;
  byPath.reserve(items.size());
  for (size_t index = 0; index < items.size(); ++index) {
    byPath[items[index].trashPath] = index;
  }
  return byPath;
}

}  // namespace

CleanupHistoryStore::CleanupHistoryStore(std::optional<std::filesystem::path> fileURL,
                                         StoreDestinationRule destinationRule)
    : fileURL_(fileURL ? std::move(*fileURL) : defaultFileURL()), destinationRule_(std::move(destinationRule)) {}

std::filesystem::path CleanupHistoryStore::defaultFileURL() {
  return vorn::ownFolderPath(vorn::OwnFolder::applicationData, "Sorvik") / "cleanup-history.json";
}

// The history as the file holds it: with the keys of the document and of
// each entry that this version does not know, so that a rewrite keeps them.
struct CleanupHistoryStore::Reading {
  CleanupLifetimeStats stats;
  nlohmann::json unknownKeys = nlohmann::json::object();
  std::vector<nlohmann::json> unknownEntryKeys;  // one object for each of `stats.entries`
  bool mustPreserve = false;

  nlohmann::json encoded() const {
    nlohmann::json entries = nlohmann::json::array();
    for (size_t index = 0; index < stats.entries.size(); ++index) {
      const CleanupHistoryEntry& entry = stats.entries[index];
      entries.push_back(withMembers({{"id", entry.id},
                                     {"timestamp", vorn::iso8601::formatSeconds(entry.timestamp)},
                                     {"module", entry.module},
                                     {"itemCount", entry.itemCount},
                                     {"reclaimedBytes", entry.reclaimedBytes},
                                     {"summary", entry.summary}},
                                    unknownEntryKeys[index]));
    }
    nlohmann::json document{{"totalReclaimedBytes", stats.totalReclaimedBytes},
                            {"totalItemsCleaned", stats.totalItemsCleaned},
                            {"entries", std::move(entries)}};
    if (stats.lastSmartScanDate) {
      document["lastSmartScanDate"] = vorn::iso8601::formatSeconds(*stats.lastSmartScanDate);
    }
    if (stats.lastHealthScore) {
      document["lastHealthScore"] = *stats.lastHealthScore;
    }
    // Only when there are any: a history without moves to the Trash keeps
    // the form older versions wrote.
    if (!stats.countedTrashItems.empty()) {
      nlohmann::json counted = nlohmann::json::array();
      for (const CountedTrashItem& item : stats.countedTrashItems) {
        counted.push_back(
            {{"trashPath", vorn::storedPathText(item.trashPath)}, {"reclaimedBytes", item.reclaimedBytes}});
      }
      document["countedTrashItems"] = std::move(counted);
    }
    if (stats.lastTrashMove) {
      nlohmann::json items = nlohmann::json::array();
      for (const TrashedItemRecord& record : stats.lastTrashMove->items) {
        items.push_back({{"originalPath", vorn::storedPathText(record.originalURL)},
                         {"trashPath", vorn::storedPathText(record.resultingTrashURL.value_or(""))},
                         {"reclaimedBytes", record.reclaimedBytes}});
      }
      document["lastTrashMoveEntry"] = stats.lastTrashMove->entryId;
      document["lastTrashMoveItems"] = std::move(items);
    }
    return withMembers(std::move(document), unknownKeys);
  }

  static Reading of(const JsonStoreFile::Reading& file);
};

namespace {

// Damage inside one entry (of the cleanups or the counted items) costs that
// entry alone; the totals and the other entries stay in force.
const JsonStoreFile::EntryLists historyEntries{.members = {"entries", "countedTrashItems", "lastTrashMoveItems"}};

}  // namespace

CleanupHistoryStore::Reading CleanupHistoryStore::read() const {
  return Reading::of(JsonStoreFile(fileURL_).read(historyEntries));
}

CleanupHistoryStore::Reading CleanupHistoryStore::read(const StoreFileLock& lock) const {
  return Reading::of(JsonStoreFile(fileURL_).read(historyEntries, lock));
}

template <typename Change>
StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::changed(Change&& change) const {
  return StoreFileLock::change(fileURL_, destinationRule_, [&](const StoreFileLock& lock) {
    Reading reading = read(lock);
    change(reading);
    return save(std::move(reading), lock);
  });
}

CleanupHistoryStore::Reading CleanupHistoryStore::Reading::of(const JsonStoreFile::Reading& file) {
  Reading reading;
  reading.mustPreserve = file.mustPreserve;
  if (!file.document) {
    return reading;
  }
  const nlohmann::json& document = *file.document;
  const auto required = [&](const char* key) { return document.is_object() && document.contains(key); };
  if (!required("totalReclaimedBytes") || !required("totalItemsCleaned") || !required("entries") ||
      !document["entries"].is_array()) {
    reading.mustPreserve = true;
    return reading;
  }
  const auto reclaimed = integerValue(document["totalReclaimedBytes"]);
  const auto items = integerValue(document["totalItemsCleaned"]);
  if (!reclaimed || !items) {
    reading.mustPreserve = true;
    return reading;
  }
  reading.unknownKeys = unknownMembers(document, documentKeys);
  CleanupLifetimeStats& stats = reading.stats;
  stats.totalReclaimedBytes = *reclaimed;
  stats.totalItemsCleaned = *items;
  if (const auto found = document.find("lastSmartScanDate"); found != document.end() && !found->is_null()) {
    const auto date = found->is_string() ? vorn::iso8601::parse(found->get<std::string>()) : std::nullopt;
    stats.lastSmartScanDate = date;
    reading.mustPreserve |= !date.has_value();
  }
  if (const auto found = document.find("lastHealthScore"); found != document.end() && !found->is_null()) {
    const auto score = integerValue(*found);
    if (score && *score >= std::numeric_limits<int>::min() && *score <= std::numeric_limits<int>::max()) {
      stats.lastHealthScore = static_cast<int>(*score);
    } else {
      reading.mustPreserve = true;
    }
  }
  for (const nlohmann::json& element : document["entries"]) {
    if (auto entry = decodeEntry(element)) {
      stats.entries.push_back(std::move(*entry));
      reading.unknownEntryKeys.push_back(unknownMembers(element, entryKeys));
    } else {
      reading.mustPreserve = true;
    }
  }
  // Written by this version on; a file of an older one has none.
  if (const auto found = document.find("countedTrashItems"); found != document.end() && !found->is_null()) {
    if (!found->is_array()) {
      reading.mustPreserve = true;
    } else {
      for (const nlohmann::json& element : *found) {
        if (auto item = decodeCountedTrashItem(element)) {
          stats.countedTrashItems.push_back(std::move(*item));
        } else {
          reading.mustPreserve = true;
        }
      }
    }
  }
  // Also written by this version on: the undo of the latest move.
  const auto entry = document.find("lastTrashMoveEntry");
  const auto moved = document.find("lastTrashMoveItems");
  if (entry != document.end() || moved != document.end()) {
    const std::optional<std::string> id =
        entry != document.end() && entry->is_string() ? uuidText(entry->get<std::string>()) : std::nullopt;
    if (!id || moved == document.end() || !moved->is_array()) {
      reading.mustPreserve = true;
    } else {
      LastTrashMove move{*id, {}};
      for (const nlohmann::json& element : *moved) {
        if (auto item = decodeMovedItem(element)) {
          move.items.push_back(std::move(*item));
        } else {
          reading.mustPreserve = true;
        }
      }
      if (!move.items.empty()) {
        stats.lastTrashMove = std::move(move);
      }
    }
  }
  return reading;
}

void CleanupHistoryStore::addEntry(Reading& reading, std::string_view module, int64_t items, int64_t bytes,
                                   std::string_view summary, std::string id) {
  CleanupLifetimeStats& stats = reading.stats;
  CleanupHistoryEntry entry(std::move(id), nowInWholeSeconds(), vorn::unicode::displayText(module), 0, 0,
                            vorn::unicode::displayText(summary));
  entry.itemCount = items;  // an undo's are negative
  entry.reclaimedBytes = bytes;
  stats.entries.insert(stats.entries.begin(), std::move(entry));
  reading.unknownEntryKeys.insert(reading.unknownEntryKeys.begin(), nlohmann::json::object());
  if (stats.entries.size() > CleanupLifetimeStats::maximumEntries) {
    stats.entries.erase(stats.entries.begin() + CleanupLifetimeStats::maximumEntries, stats.entries.end());
    reading.unknownEntryKeys.resize(CleanupLifetimeStats::maximumEntries);
  }
}

StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::save(Reading reading, const StoreFileLock& lock) const {
  JsonStoreFile::Writing written = JsonStoreFile(fileURL_).write(reading.encoded(), reading.mustPreserve, lock);
  return {std::move(reading.stats), written.error, std::move(written.damagedFileMovedTo),
          std::move(written.refusal)};
}

CleanupLifetimeStats CleanupHistoryStore::load() const { return read().stats; }

StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::recordCleanup(std::string_view module, int64_t itemCount,
                                                                     int64_t reclaimedBytes,
                                                                     std::string_view summary) const {
  const int64_t bytes = std::max<int64_t>(0, reclaimedBytes);
  const int64_t items = std::max<int64_t>(0, itemCount);
  const std::string id = vorn::uuid::randomUppercase();
  return changed([&](Reading& reading) {
    CleanupLifetimeStats& stats = reading.stats;
    stats.totalReclaimedBytes = saturatingAdd(stats.totalReclaimedBytes, bytes);
    stats.totalItemsCleaned = saturatingAdd(stats.totalItemsCleaned, items);
    addEntry(reading, module, items, bytes, summary, id);
  });
}

StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::recordTrashMove(std::string_view module,
                                                                       const std::vector<TrashedItemRecord>& moved,
                                                                       std::string_view summary) const {
  return recordTrashMove(vorn::uuid::randomUppercase(), module, moved, summary);
}

StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::recordTrashMove(std::string_view moveId,
                                                                       std::string_view module,
                                                                       const std::vector<TrashedItemRecord>& moved,
                                                                       std::string_view summary) const {
  const std::string id = uuidText(std::string(moveId)).value_or(vorn::uuid::randomUppercase());
  return changed([&](Reading& reading) {
    CleanupLifetimeStats& stats = reading.stats;
    int64_t bytes = 0;
    std::unordered_map<std::string, int64_t> counted;  // by path in the Trash
    for (const TrashedItemRecord& record : moved) {
      const int64_t recordBytes = std::max<int64_t>(0, record.reclaimedBytes);
      bytes = saturatingAdd(bytes, recordBytes);
      if (std::optional<std::string> path = trashPathOf(record)) {
        counted[std::move(*path)] = recordBytes;
      }
    }
    const auto items = static_cast<int64_t>(moved.size());
    stats.totalReclaimedBytes = saturatingAdd(stats.totalReclaimedBytes, bytes);
    stats.totalItemsCleaned = saturatingAdd(stats.totalItemsCleaned, items);
    // A later part of a move recorded as it goes grows the move's own entry.
    const auto entry = std::ranges::find(stats.entries, id, &CleanupHistoryEntry::id);
    if (entry != stats.entries.end()) {
      entry->itemCount = saturatingAdd(entry->itemCount, items);
      entry->reclaimedBytes = saturatingAdd(entry->reclaimedBytes, bytes);
      entry->summary = std::string(summary);  // told again with the items taken so far
    } else {
      addEntry(reading, module, items, bytes, summary, id);
    }
    // What an undo needs of it after a restart: the items whose place in the
    // Trash is known (no other can be brought back).
    if (!stats.lastTrashMove || stats.lastTrashMove->entryId != id) {
      stats.lastTrashMove = LastTrashMove{id, {}};
    }
    for (const TrashedItemRecord& record : moved) {
      if (trashPathOf(record)) {
        stats.lastTrashMove->items.push_back(record);
      }
    }
    if (stats.lastTrashMove->items.empty()) {
      stats.lastTrashMove.reset();
    }

    // A path the Trash gives again was given up by its earlier item (restored
    // or removed without this application): the new item takes its place.
    std::vector<CountedTrashItem>& ledger = stats.countedTrashItems;
    std::erase_if(ledger, [&](const CountedTrashItem& item) { return counted.contains(item.trashPath); });
    for (const TrashedItemRecord& record : moved) {
      if (std::optional<std::string> path = trashPathOf(record)) {
        if (const auto found = counted.find(*path); found != counted.end()) {
          ledger.push_back({std::move(*path), found->second});
          counted.erase(found);
        }
      }
    }
    // The oldest go past the limit, never an item of this move (of any of its
    // parts): its undo must find every item it counted, however many, or the
    // totals would keep what came back out of the Trash.
    const size_t ofThisMove = stats.lastTrashMove ? stats.lastTrashMove->items.size() : 0;
    const size_t kept = std::max(CleanupLifetimeStats::maximumCountedTrashItems, ofThisMove);
    if (ledger.size() > kept) {
      ledger.erase(ledger.begin(), ledger.begin() + static_cast<ptrdiff_t>(ledger.size() - kept));
    }
  });
}

StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::recordRestore(std::string_view module,
                                                                     const std::vector<TrashedItemRecord>& restored,
                                                                     std::string_view summary,
                                                                     const std::vector<TrashedItemRecord>& recounted) const {
  const std::string id = vorn::uuid::randomUppercase();
  return changed([&](Reading& reading) {
    CleanupLifetimeStats& stats = reading.stats;
    std::unordered_set<std::string> back;
    for (const TrashedItemRecord& record : restored) {
      if (std::optional<std::string> path = trashPathOf(record)) {
        back.insert(std::move(*path));
      }
    }
    const std::unordered_set<std::string> restoredPaths = back;
    int64_t items = 0;
    int64_t bytes = 0;
    std::erase_if(stats.countedTrashItems, [&](const CountedTrashItem& item) {
      if (!back.erase(item.trashPath)) {
        return false;
      }
      items += 1;
      bytes = saturatingAdd(bytes, std::max<int64_t>(0, item.reclaimedBytes));
      return true;
    });
    forgetMovedItems(stats.lastTrashMove, [&restoredPaths](const std::string& path) {
      return restoredPaths.contains(path);
    });
    // What the items left in the Trash free now: the difference comes off
    // with what came back (or is added, where more is freed now).
    std::unordered_map<std::string, int64_t> now;
    for (const TrashedItemRecord& record : recounted) {
      if (std::optional<std::string> path = trashPathOf(record)) {
        now.emplace(std::move(*path), std::max<int64_t>(0, record.reclaimedBytes));
      }
    }
    for (CountedTrashItem& item : stats.countedTrashItems) {
      if (const auto found = now.find(item.trashPath); found != now.end()) {
        bytes = saturatingAdd(bytes, saturatingSubtract(std::max<int64_t>(0, item.reclaimedBytes), found->second));
        item.reclaimedBytes = found->second;
      }
    }
    if (stats.lastTrashMove) {
      for (TrashedItemRecord& item : stats.lastTrashMove->items) {
        const std::optional<std::string> path = trashPathOf(item);
        if (const auto found = path ? now.find(*path) : now.end(); found != now.end()) {
          item.reclaimedBytes = found->second;
        }
      }
    }
    stats.totalReclaimedBytes = std::max<int64_t>(0, saturatingSubtract(stats.totalReclaimedBytes, bytes));
    stats.totalItemsCleaned = std::max<int64_t>(0, saturatingSubtract(stats.totalItemsCleaned, items));
    addEntry(reading, module, -items, -bytes, summary, id);
  });
}

CleanupHistoryStore::EmptyingCount CleanupHistoryStore::countOfEmptying(const CleanupLifetimeStats& stats,
                                                                        const std::vector<TrashedItemRecord>& removed) {
  const std::unordered_map<std::string_view, size_t> counted = countedByPath(stats.countedTrashItems);
  EmptyingCount count;
  // Of the items the moves counted: what the emptying freed of them, and
  // what the moves counted. A file of several names (or data shared by
  // reference) counts with the item that takes its last name, which need
  // not be the one its move counted it with: only the two sums compare.
  int64_t freedOfCounted = 0;
  int64_t countedOfThem = 0;
  for (const TrashedItemRecord& record : removed) {
    if (const auto found = counted.find(vorn::standardizedPath(record.originalURL)); found != counted.end()) {
      count.countedBefore += 1;
      freedOfCounted = saturatingAdd(freedOfCounted, std::max<int64_t>(0, record.reclaimedBytes));
      countedOfThem =
          saturatingAdd(countedOfThem, std::max<int64_t>(0, stats.countedTrashItems[found->second].reclaimedBytes));
    } else {
      count.items += 1;
      count.bytes = saturatingAdd(count.bytes, std::max<int64_t>(0, record.reclaimedBytes));
    }
  }
  // Beyond what the moves counted: the records the Trash kept of them, and
  // the blocks a move could not count (a file whose other name stayed
  // then, and is gone now); below it, what a move counted that the disk
  // did not get back after all.
  count.bytes = saturatingAdd(count.bytes, saturatingSubtract(freedOfCounted, countedOfThem));
  return count;
}

StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::recordTrashEmptied(
    std::string_view module, const std::vector<TrashedItemRecord>& removed, const std::vector<std::string>& notRemoved,
    std::string_view summary) const {
  const std::string id = vorn::uuid::randomUppercase();
  return changed([&](Reading& reading) {
    CleanupLifetimeStats& stats = reading.stats;
    const EmptyingCount count = countOfEmptying(stats, removed);
    stats.totalReclaimedBytes = std::max<int64_t>(0, saturatingAdd(stats.totalReclaimedBytes, count.bytes));
    stats.totalItemsCleaned = saturatingAdd(stats.totalItemsCleaned, count.items);
    addEntry(reading, module, count.items, count.bytes, summary, id);

    // What lay in an emptied folder is gone now, also the counted items that
    // had left it before by other means; only what could not be removed stays.
    std::unordered_set<std::string> emptied;
    std::unordered_set<std::string> stays;
    for (const TrashedItemRecord& record : removed) {
      emptied.insert(std::string(vorn::deletingLastPathComponent(vorn::standardizedPath(record.originalURL))));
    }
    for (const std::string& path : notRemoved) {
      const std::string standardized = vorn::standardizedPath(path);
      emptied.insert(std::string(vorn::deletingLastPathComponent(standardized)));
      stays.insert(standardized);
    }
    const auto emptiedNow = [&](const std::string& trashPath) {
      return emptied.contains(std::string(vorn::deletingLastPathComponent(trashPath))) && !stays.contains(trashPath);
    };
    std::erase_if(stats.countedTrashItems, [&](const CountedTrashItem& item) { return emptiedNow(item.trashPath); });
    forgetMovedItems(stats.lastTrashMove, emptiedNow);
  });
}

StoreUpdate<CleanupLifetimeStats> CleanupHistoryStore::recordSmartScan(int healthScore) const {
  return changed([&](Reading& reading) {
    reading.stats.lastSmartScanDate = nowInWholeSeconds();
    reading.stats.lastHealthScore = std::clamp(healthScore, 0, 100);
  });
}

}  // namespace sorvik
