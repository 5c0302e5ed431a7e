/*
 * Lists the entries of a browser folder, keeps the directories whose name passes the profile test,
 * and sorts them. The comparison relies on that test: it cuts the prefix off without checking it,
 * so only names already accepted may reach the sort.
 */
#include "SorvikCore/Platform/ChromiumProfiles.h"

#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include <algorithm>
#include <cstdint>

namespace sorvik::ChromiumProfiles {
namespace {

constexpr std::string_view numbered = "Profile ";

// "Default" before every numbered profile, those by their number (then by
// name, for numbers written with leading zeros).
bool comesBefore(const std::string& left, const std::string& right) {
  if (left == "Default" || right == "Default") {
    return left == "Default" && right != "Default";
  }
  // substr throws for a name shorter than the prefix, which the name test before the sort rules
  // out.
  const std::string_view leftNumber = std::string_view(left).substr(numbered.size());
  const std::string_view rightNumber = std::string_view(right).substr(numbered.size());
  const auto significant = [](std::string_view number) {
    const size_t first = number.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : number.substr(first);
  };
  const std::string_view leftDigits = significant(leftNumber);
  const std::string_view rightDigits = significant(rightNumber);
  // Without leading zeros the shorter number is the smaller: "2" comes before "10", though as text
  // it would not. Comparing digits also means no number is too long to convert.
  if (leftDigits.size() != rightDigits.size()) {
    return leftDigits.size() < rightDigits.size();
  }
  if (leftDigits != rightDigits) {
    return leftDigits < rightDigits;
  }
  // "Profile 01" and "Profile 1" both reduce to "1"; the full names then put "Profile 01" first.
  return left < right;
}

}  // namespace

bool isProfileFolder(std::string_view name) {
  if (name == "Default") {
    return true;
  }
  // The bare prefix needs its own check, since all_of is true for an empty range.
  if (!name.starts_with(numbered) || name.size() == numbered.size()) {
    return false;
  }
  const std::string_view number = name.substr(numbered.size());
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> profileFolders(const std::string& browserFolder) {
  int64_t skipped = 0;
  std::vector<std::string> names;
  for (BulkDirectoryEntry& entry : BulkDirectoryReader::readEntries(browserFolder, std::nullopt, skipped)) {
    if (entry.isDirectory && !entry.isSymbolicLink && !entry.isMountPointOrFirmlink && isProfileFolder(entry.name)) {
      names.push_back(std::move(entry.name));
    }
  }
  std::sort(names.begin(), names.end(), comesBefore);
  return names;
}

}  // namespace sorvik::ChromiumProfiles
