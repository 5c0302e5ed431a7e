/*
 * Turns scan results into report text held in memory. Each CSV export builds a header, appends one
 * row per result through CsvTable, then one row per unreadable place, and takes the finished text.
 * All cells of a row must follow the order of the header, because nothing checks their number. The
 * JSON summary is assembled as one document from the same kinds of results and encoded at the end.
 * Both repair names and paths before they are written.
 */
#include "SorvikCore/Reports/CleanupReportExporter.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace sorvik::CleanupReportExporter {
namespace {

using vorn::VornByteFormatter::format;

// A leading "=", "+", "-", "@", tab or carriage return. Spreadsheets look at
// the first code point, not the first user-perceived character: an "=" that
// carries a combining mark or a joiner still starts a formula there, so the
// first byte decides (an apostrophe before a CR LF pair is harmless).
bool startsWithFormulaLead(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Used for the JSON strings: nlohmann's serialiser by default throws on text that is not valid
// UTF-8, so one odd file name could otherwise cost the whole summary.
std::string displayed(std::string_view raw) { return vorn::unicode::displayText(raw); }

// A tab is not in the list: a field that starts with one gets the apostrophe but no quotes.
bool needsQuotes(std::string_view text) {
  for (const char character : text) {
    if (character == ',' || character == '"' || character == '\n' || character == '\r') {
      return true;
    }
  }
  return false;
}

// csvField, written straight into a table being built.
void appendCsvField(std::string& out, std::string_view text) {
  // Decided on the raw text, before any quote is written; the apostrophe then goes inside the
  // quotes, where a spreadsheet sees it as the first character of the cell. For example =A,"B"
  // becomes "'=A,""B""".
  const bool apostrophe = startsWithFormulaLead(text);
  if (!needsQuotes(text)) {
    if (apostrophe) {
      out.push_back('\'');
    }
    out.append(text);
    return;
  }
  out.push_back('"');
  if (apostrophe) {
    out.push_back('\'');
  }
  for (const char character : text) {
    if (character == '"') {
      out.push_back('"');
    }
    out.push_back(character);
  }
  out.push_back('"');
}

// A CSV table built row by row; each cell is either guarded text or a plain
// number.
class CsvTable {
 public:
  CsvTable(std::string_view header, size_t expectedRows) {
    // 96 bytes a row is only an estimate to save reallocations; longer rows make the string grow
    // as usual.
    text_.reserve(header.size() + 1 + expectedRows * 96);
    text_.append(header);
    text_.push_back('\n');
  }

  CsvTable& text(std::string_view raw) {
    separate();
    // Well-formed text is appended directly; only ill-formed text takes the detour through a
    // repaired string.
    if (vorn::unicode::isValidUtf8(raw)) {
      appendCsvField(text_, raw);
    } else {
      appendCsvField(text_, vorn::unicode::displayText(raw));
    }
    return *this;
  }
  CsvTable& number(int64_t value) {
    // Skips the formula guard on purpose: a negative figure begins with "-" and an apostrophe
    // would turn it into text.
    separate();
    text_.append(vorn::number::integer(value));
    return *this;
  }
  // A fixed word of the format itself, never user data.
  CsvTable& plain(std::string_view word) {
    separate();
    text_.append(word);
    return *this;
  }
  void endRow() {
    text_.push_back('\n');
    rowStarted_ = false;
  }
  // Moves the text out, so the table must not be used afterwards.
  std::string take() { return std::move(text_); }

 private:
  // Called before each cell, empty ones included, so plain("") followed by plain("x") at the start
  // of a row gives ",x" and the columns keep their places.
  void separate() {
    if (rowStarted_) {
      text_.push_back(',');
    }
    rowStarted_ = true;
  }

  std::string text_;
  bool rowStarted_ = false;
};

// Begins with a comma because it is appended to a header that is already complete.
constexpr std::string_view unreadableColumn = ",UnreadableReason";

// The header of a table, with the column of the unreadable places' reasons
// when there are any.
std::string headerFor(std::string_view header, const std::vector<UnreadablePlace>& unreadable) {
  std::string line(header);
  if (!unreadable.empty()) {
    line.append(unreadableColumn);
  }
  return line;
}

// A row found by the scan, in a table that also lists unreadable places.
void endFoundRow(CsvTable& table, const std::vector<UnreadablePlace>& unreadable) {
  if (!unreadable.empty()) {
    // Fills the reason column with an empty cell, so that found rows stay as wide as the extended
    // header.
    table.plain("");
  }
  table.endRow();
}

// The places of `places` at or under `folder` (all of them under a
// synthetic root that is no folder of its own).
std::vector<UnreadablePlace> placesUnder(const std::vector<UnreadablePlace>& places, std::string_view folder) {
  std::vector<UnreadablePlace> under;
  for (const UnreadablePlace& place : places) {
    // A folder that is empty or does not start with "/" cannot be compared with paths, so it
    // filters nothing out.
    if (folder.empty() || folder.front() != '/' || vorn::pathLiesUnder(place.path, folder)) {
      under.push_back(place);
    }
  }
  return under;
}

// The places under `key`, when there are any.
void addPlaces(nlohmann::json& summary, const char* key, const std::vector<UnreadablePlace>& places) {
  if (places.empty()) {
    return;
  }
  nlohmann::json list = nlohmann::json::array();
  for (const UnreadablePlace& place : places) {
    list.push_back({{"path", displayed(place.path)}, {"reason", displayed(place.reason)}});
  }
  summary[key] = std::move(list);
}

}  // namespace

// Works on the bytes as given; ill-formed UTF-8 is repaired in CsvTable::text, not here.
std::string csvField(std::string_view text) {
  std::string field;
  appendCsvField(field, text);
  return field;
}

std::string exportSystemJunkCSV(const std::vector<SystemJunkItem>& items,
                                const std::vector<UnreadablePlace>& unreadable) {
  CsvTable table(headerFor("Category,Safety,Name,SizeBytes,FormattedSize,FileCount,Path", unreadable),
                 items.size() + unreadable.size());
  for (const SystemJunkItem& item : items) {
    table.text(rawValue(item.category))
        .text(rawValue(item.safetyLevel))
        .text(item.name)
        .number(item.sizeBytes)
        .text(format(item.sizeBytes))
        .number(item.fileCount)
        .text(item.url);
    endFoundRow(table, unreadable);
  }
  for (const UnreadablePlace& place : unreadable) {
    // Six cells stand before the path, so that path and reason land in columns seven and eight.
    // The empty cells must change along with the header.
    table.plain("unreadable").plain("").text(vorn::lastPathComponent(place.path)).plain("").plain("").plain("");
    table.text(place.path).text(place.reason).endRow();
  }
  return table.take();
}

std::string exportVadUdaraCSV(const std::vector<DevArtifactItem>& artifacts,
                              const std::vector<UnreadablePlace>& unreadable) {
  CsvTable table(
      headerFor("Ecosystem,Category,Project,ReclaimableBytes,ReclaimableFormatted,FileCount,DaysSinceModified,Path",
                unreadable),
      artifacts.size() + unreadable.size());
  for (const DevArtifactItem& artifact : artifacts) {
    table.text(ecosystemName(artifact.kind))
        .text(folderPattern(artifact.kind))
        .text(artifact.projectName)
        .number(artifact.reclaimableBytes)
        .text(format(artifact.reclaimableBytes))
        .number(artifact.fileCount)
        .number(artifact.daysSinceModified)
        .text(artifact.url);
    endFoundRow(table, unreadable);
  }
  for (const UnreadablePlace& place : unreadable) {
    // Here seven cells precede the path, since this table also has a column for days.
    table.plain("").plain("unreadable").text(vorn::lastPathComponent(place.path));
    table.plain("").plain("").plain("").plain("");
    table.text(place.path).text(place.reason).endRow();
  }
  return table.take();
}

std::string exportDiskBreakdownCSV(const DiskNode& root, const std::vector<UnreadablePlace>& unreadablePlaces) {
  // Filtered before the header is made: places that all lie outside the root add neither rows nor
  // the reason column.
  const std::vector<UnreadablePlace> unreadable = placesUnder(unreadablePlaces, root.path());
  const DiskNodeChildren children = root.children();
  CsvTable table(headerFor("Name,Type,AllocatedBytes,LogicalBytes,FormattedSize,FileCount,Path", unreadable),
                 children.size() + unreadable.size());
  for (const DiskNode& child : children) {
    table.text(child.name())
        .plain(child.isDirectory() ? "Directory" : "File")
        .number(child.allocatedSize())
        .number(child.logicalSize())
        .text(format(child.effectiveSize()))
        .number(child.fileCount())
        .text(child.path());
    endFoundRow(table, unreadable);
  }
  for (const UnreadablePlace& place : unreadable) {
    // The name comes first in this table, so "unreadable" stands in the Type column, followed by
    // four empty figures.
    table.text(vorn::lastPathComponent(place.path)).plain("unreadable").plain("").plain("").plain("").plain("");
    table.text(place.path).text(place.reason).endRow();
  }
  return table.take();
}

std::string exportDuplicatesCSV(const std::vector<DuplicateGroup>& groups,
                                const std::vector<UnreadablePlace>& unreadable) {
  // Counts files rather than groups, as each file gets a row: groups of 3 and 2 files with 1
  // unreadable place make 6.
  size_t rows = unreadable.size();
  for (const DuplicateGroup& group : groups) {
    rows += group.files.size();
  }
  CsvTable table(headerFor("SHA256,FileSizeBytes,Copies,ReclaimableBytes,Path", unreadable), rows);
  for (const DuplicateGroup& group : groups) {
    const auto copies = static_cast<int64_t>(group.files.size());
    // A figure of the whole group, repeated for each file. Adding up the column overstates it: 3
    // copies with 200 reclaimable bytes show 200 three times, yet only 200 can be freed.
    const int64_t reclaimable = group.reclaimableBytes();
    for (const std::string& file : group.files) {
      table.text(group.hash).number(group.fileSize).number(copies).number(reclaimable).text(file);
      endFoundRow(table, unreadable);
    }
  }
  for (const UnreadablePlace& place : unreadable) {
    // This table has no column for a name or type, so four empty cells lead straight to the path.
    table.plain("").plain("").plain("").plain("").text(place.path).text(place.reason).endRow();
  }
  return table.take();
}

std::string exportJSONSummary(const DiskNode* root, const std::vector<DevArtifactItem>& devArtifacts,
                              const std::vector<DuplicateGroup>& duplicateGroups, vorn::Date now,
                              const UnreadablePlaces& unreadable) {
  constexpr size_t topChildrenLimit = 50;
  nlohmann::json summary = nlohmann::json::object();
  summary["app"] = "Sorvik & VadUdara";

  // Written even without artefacts, as an empty array, unlike the lists of unreadable places,
  // whose keys are then left out.
  nlohmann::json artifacts = nlohmann::json::array();
  // Gathers the blocks of all artefacts in one tally instead of adding up their reclaimableBytes,
  // so the total need not equal the sum of the figures listed.
  RemovalTally artifactRemoval;
  for (const DevArtifactItem& artifact : devArtifacts) {
    artifacts.push_back({
        {"daysSinceModified", artifact.daysSinceModified},
        {"ecosystem", ecosystemName(artifact.kind)},
        {"fileCount", artifact.fileCount},
        {"path", displayed(artifact.url)},
        {"pattern", folderPattern(artifact.kind)},
        {"project", displayed(artifact.projectName)},
        {"reclaimableBytes", artifact.reclaimableBytes},
    });
    artifactRemoval.add(artifact.blocks);
  }
  summary["vadUdaraItems"] = std::move(artifacts);
  summary["vadUdaraTotalBytes"] = artifactRemoval.bytes();

  ByteCountTotal duplicateBytes;
  for (const DuplicateGroup& group : duplicateGroups) {
    duplicateBytes.add(group.reclaimableBytes());
  }
  summary["duplicateGroupCount"] = static_cast<int64_t>(duplicateGroups.size());
  summary["duplicateReclaimableBytes"] = duplicateBytes.value();
  summary["generatedAt"] = vorn::iso8601::formatSeconds(now);
  addPlaces(summary, "systemJunkUnreadablePlaces", unreadable.systemJunk);
  addPlaces(summary, "duplicateUnreadablePlaces", unreadable.duplicates);
  addPlaces(summary, "vadUdaraUnreadablePlaces", unreadable.devArtifacts);
  addPlaces(summary, "similarPhotoUnreadablePlaces", unreadable.similarPhotos);
  addPlaces(summary, "appLeftoverUnreadablePlaces", unreadable.appLeftovers);
  addPlaces(summary, "orphanedLeftoverUnreadablePlaces", unreadable.orphanedLeftovers);
  addPlaces(summary, "protectionUnreadablePlaces", unreadable.protection);

  // Without a root the "scannedRoot" key is missing altogether, and the disk scan's unreadable
  // places are not reported either.
  if (root != nullptr) {
    nlohmann::json topChildren = nlohmann::json::array();
    const DiskNodeChildren children = root->children();
    // Takes the first children in the order the node gives them, without sorting here: of 80
    // children 50 are listed, of 3 all 3.
    const size_t shown = std::min(children.size(), topChildrenLimit);
    for (size_t index = 0; index < shown; ++index) {
      const DiskNode child = children[index];
      topChildren.push_back({
          {"bytes", child.effectiveSize()},
          {"fileCount", child.fileCount()},
          {"isDirectory", child.isDirectory()},
          {"name", displayed(child.name())},
          {"path", displayed(child.path())},
      });
    }
    // Replaces whatever the key held, so the unreadable places can be added only after this
    // assignment. The figures are those of the whole root, not the sum of the children listed.
    summary["scannedRoot"] = {
        {"allocatedBytes", root->allocatedSize()},
        {"fileCount", root->fileCount()},
        {"name", displayed(root->name())},
        {"path", displayed(root->path())},
        {"topChildren", std::move(topChildren)},
    };
    // What the figures above leave out because it could not be read.
    addPlaces(summary["scannedRoot"], "unreadablePlaces", placesUnder(unreadable.diskScan, root->path()));
  }

  // Only the JSON library's own exceptions are translated into runtime_error; others, such as a
  // failed allocation, pass through unchanged.
  try {
    return vorn::json::encode(summary, {.pretty = true, .escapeSlashes = true});
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(std::string("could not encode the audit summary: ") + error.what());
  }
}

}  // namespace sorvik::CleanupReportExporter
