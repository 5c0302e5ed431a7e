/*
 * Turns the text of a mount table into entries, and the super options of an overlay entry into its
 * layer folders. Text is cut into lines, lines into fields at spaces, and only then are octal
 * escapes decoded, so an escaped space or newline in a path can't split it. The super options stay
 * undecoded in the entry for the same reason: the overlay reader must first cut them at commas.
 */
#include "SorvikCore/Platform/MountInfo.h"

#include "VornKit/Utilities/FileText.h"

#include <charconv>
#include <iterator>

namespace sorvik {
namespace {

// "\040" and the like back to the byte they stand for.
std::string unescaped(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (size_t index = 0; index < field.size(); ++index) {
    // An escape needs three characters after the backslash; a shorter tail or a digit above 7 is
    // kept as plain text.
    if (field[index] == '\\' && index + 3 < field.size()) {
      const std::string_view digits = field.substr(index + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        // Each digit gives three bits: "\040" is 0, 4 << 3 and 0, so 32, a space.
        text.push_back(static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0')));
        index += 3;
        continue;
      }
    }
    text.push_back(field[index]);
  }
  return text;
}

// The parts are views into `line` and live no longer than its text. Runs of spaces yield no empty
// part.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = line.find(' ', start);
    const size_t stop = end == std::string_view::npos ? line.size() : end;
    if (stop > start) {
      parts.push_back(line.substr(start, stop - start));
    }
    start = stop + 1;
  }
  return parts;
}

template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  // The whole text must be used up, so "8x", an empty text and a number too large for the type all
  // fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<MountInfoEntry> parseLine(std::string_view line) {
  // id parent major:minor root mountpoint options [optional fields...] - type source superoptions
  const std::vector<std::string_view> parts = fields(line);
  // Six fields always come before the optional ones, so a "-" earlier than index 6 is not the
  // separator. Passing the check below also proves that parts 0 to 5 exist.
  size_t separator = 6;
  while (separator < parts.size() && parts[separator] != "-") {
    ++separator;
  }
  if (separator + 2 >= parts.size()) {
    return std::nullopt;  // no "-" or no type and source after it
  }
  MountInfoEntry entry;
  const std::string_view device = parts[2];
  const size_t colon = device.find(':');
  if (colon == std::string_view::npos || !parseNumber(parts[0], entry.mountId) ||
      !parseNumber(parts[1], entry.parentId) || !parseNumber(device.substr(0, colon), entry.major) ||
      !parseNumber(device.substr(colon + 1), entry.minor)) {
    return std::nullopt;
  }
  entry.root = unescaped(parts[3]);
  entry.mountPoint = unescaped(parts[4]);
  entry.mountOptions = std::string(parts[5]);
  entry.fileSystemType = unescaped(parts[separator + 1]);
  entry.source = unescaped(parts[separator + 2]);
  if (separator + 3 < parts.size()) {
    entry.superOptions = std::string(parts[separator + 3]);
  }
  return entry;
}

}  // namespace

std::vector<MountInfoEntry> parseMountInfo(std::string_view text) {
  std::vector<MountInfoEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    // A last line without a newline is parsed too; a line that fails leaves the others untouched.
    if (auto entry = parseLine(text.substr(start, end - start))) {
      entries.push_back(std::move(*entry));
    }
    start = end + 1;
  }
  return entries;
}

std::optional<OverlayLayers> overlayLayerFolders(const MountInfoEntry& entry) {
  if (entry.fileSystemType != "overlay") {
    return std::nullopt;
  }
  // The kernel lists the options as the mount was given them, a "," inside
  // one written as an octal escape; inside "lowerdir=" a ":" of a path
  // keeps the backslash it was given with, and "::" opens the layers that
  // hold data only. "lowerdir+=" and "datadir+=" name one layer each, its
  // ":" as it is.
  OverlayLayers layers;
  std::vector<std::string> dataOnly;
  std::string_view options = entry.superOptions;
  while (!options.empty()) {
    const size_t comma = options.find(',');
    const std::string_view option = options.substr(0, comma);
    options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    if (option.starts_with("upperdir=")) {
      layers.upper = unescaped(option.substr(9));
    } else if (option.starts_with("lowerdir+=")) {
      layers.lowers.push_back(unescaped(option.substr(10)));
    } else if (option.starts_with("datadir+=")) {
      dataOnly.push_back(unescaped(option.substr(9)));
    } else if (option.starts_with("lowerdir=")) {
      // Octal escapes go first, then the backslashes that protect a ":". From "/a\134:b:/c" comes
      // "/a\:b:/c", which gives the layers "/a:b" and "/c".
      const std::string folders = unescaped(option.substr(9));
      std::string folder;
      for (size_t index = 0; index < folders.size(); ++index) {
        if (folders[index] == '\\' && index + 1 < folders.size()) {
          folder.push_back(folders[++index]);
        } else if (folders[index] == ':') {
          // The second ":" of "::" finds an empty folder, which is dropped; the data layers after
          // it simply follow in order.
          if (!folder.empty()) {
            layers.lowers.push_back(std::move(folder));
          }
          // A moved-from string has no promised content, so it is cleared before the next path.
          folder.clear();
        } else {
          folder.push_back(folders[index]);
        }
      }
      if (!folder.empty()) {
        layers.lowers.push_back(std::move(folder));
      }
    }
  }
  // Held back until now so that data layers come last, wherever their options stood.
  layers.lowers.insert(layers.lowers.end(), std::make_move_iterator(dataOnly.begin()),
                       std::make_move_iterator(dataOnly.end()));
  return layers;
}

std::optional<std::vector<MountInfoEntry>> readMountInfo(const std::filesystem::path& file) {
  std::error_code error;
  const auto text = vorn::readWholeFile(file, error);
  if (!text) {
    return std::nullopt;
  }
  return parseMountInfo(*text);
}

}  // namespace sorvik
