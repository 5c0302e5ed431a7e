/*
 * Turns a text of JSON lines into records in one pass: each line is cut out as a view, decoded,
 * checked against the application filter and appended, and the list is reversed at the end. The
 * bundled variant only locates the file and hands it to load.
 */
#include "VornKit/System/VornReleaseLogReader.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>

namespace vorn::VornReleaseLogReader {

using unicode::lowercased;

std::vector<VornReleaseLogRecord> load(const std::filesystem::path& file,
                                       std::optional<std::string_view> app) {
  std::error_code error;
  const auto text = readWholeFile(file, error);
  if (!text || text->empty()) {
    return {};
  }
  // Lowercased once before the loop, as each record's app is compared in the same form; without a
  // name every decoded record passes.
  const std::optional<std::string> filter =
      app ? std::optional<std::string>(lowercased(*app)) : std::nullopt;
  std::vector<VornReleaseLogRecord> records;
  size_t start = 0;
  while (start < text->size()) {
    // On a last line without a newline find returns npos, which min turns into the text size. For
    // "a\nb" the second line spans 2 to 3, then start becomes 4 and the loop ends.
    const size_t end = std::min(text->find('\n', start), text->size());
    const std::string_view line(text->data() + start, end - start);
    start = end + 1;
    if (line.empty()) {
      continue;
    }
    const auto object = json::decode(line);
    if (!object) {
      continue;
    }
    auto record = VornReleaseLogRecord::decode(*object);
    if (!record || (filter && lowercased(record->app) != *filter)) {
      continue;
    }
    records.push_back(std::move(*record));
  }
  std::reverse(records.begin(), records.end());
  return records;
}

std::vector<VornReleaseLogRecord> loadBundled(std::optional<std::string_view> app,
                                              const VornBundle& bundle) {
  const auto file = bundle.pathForResource("release-log", "jsonl");
  if (!file) {
    return {};
  }
  return load(*file, app);
}

}  // namespace vorn::VornReleaseLogReader
