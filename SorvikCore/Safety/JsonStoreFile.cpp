#include "SorvikCore/Safety/JsonStoreFile.h"

#include "SorvikCore/Safety/StoreFileError.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// Finds the keys an object names twice (at any depth) in one pass over the
// text, without building anything. Keys compare as decoded, so a key spelt
// with an escape repeats its plain spelling. A repeat inside an element of a
// top-level array is told by the element's place, when asked; any other
// makes the whole text repeat.
class RepeatedKeyFinder {
 public:
  explicit RepeatedKeyFinder(bool elementsAlone) : elementsAlone_(elementsAlone) {}

  bool repeatedOutsideElements() const { return repeated_; }
  // In ascending order, each once.
  const std::vector<size_t>& elementsThatRepeat() const { return elementsThatRepeat_; }

  bool null() { return value(); }
  bool boolean(bool) { return value(); }
  bool number_integer(nlohmann::json::number_integer_t) { return value(); }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return value(); }
  bool number_float(nlohmann::json::number_float_t, const std::string&) { return value(); }
  bool string(std::string&) { return value(); }
  bool binary(nlohmann::json::binary_t&) { return value(); }
  bool start_object(size_t) {
    value();
    ++depth_;
    keysOfOpenObjects_.emplace_back();
    return true;
  }
  bool key(std::string& key) {
    if (!keysOfOpenObjects_.back().insert(key).second) {
      repeat();
    }
    return true;
  }
  bool end_object() {
    keysOfOpenObjects_.pop_back();
    --depth_;
    return true;
  }
  bool start_array(size_t) {
    if (depth_ == 0) {
      topIsArray_ = true;
    } else {
      value();
    }
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // A value begins; directly inside the top-level array it is the next element.
  bool value() {
    if (topIsArray_ && depth_ == 1) {
      ++element_;
    }
    return true;
  }
  void repeat() {
    if (elementsAlone_ && topIsArray_) {
      if (elementsThatRepeat_.empty() || elementsThatRepeat_.back() != element_) {
        elementsThatRepeat_.push_back(element_);
      }
    } else {
      repeated_ = true;
    }
  }

  const bool elementsAlone_;
  std::vector<std::set<std::string>> keysOfOpenObjects_;
  size_t depth_ = 0;
  bool topIsArray_ = false;
  size_t element_ = static_cast<size_t>(-1);  // the top-level array's element being read
  std::vector<size_t> elementsThatRepeat_;
  bool repeated_ = false;
};

// The text's value, or nothing when it is not JSON or when an object names
// one key twice (at any depth): the parser would keep the last value and
// silently drop the other, so such a file counts as damaged. With
// `costTheirElement`, an element of a top-level array holding such an
// object is left out of the array instead (and counted in `dropped`).
// The keys are checked in a pass of their own, then the text is read
// plainly: the parser's filtering form looks through the whole enclosing
// array at the end of every object, which made a store of n entries cost
// n² steps.
std::optional<nlohmann::json> decodeWithUniqueKeys(std::string_view text, JsonStoreFile::RepeatedKeys repeatedKeys,
                                                   size_t& dropped) {
  RepeatedKeyFinder finder(repeatedKeys == JsonStoreFile::RepeatedKeys::costTheirElement);
  if (!nlohmann::json::sax_parse(text, &finder) || finder.repeatedOutsideElements()) {
    return std::nullopt;
  }
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  const std::vector<size_t>& repeating = finder.elementsThatRepeat();
  if (repeating.empty()) {
    return value;
  }
  nlohmann::json kept = nlohmann::json::array();
  auto next = repeating.begin();
  for (size_t index = 0; index < value.size(); ++index) {
    if (next != repeating.end() && *next == index) {
      ++next;
      continue;
    }
    kept.push_back(std::move(value[index]));
  }
  dropped += repeating.size();
  return kept;
}

}  // namespace

JsonStoreFile::Reading JsonStoreFile::read(RepeatedKeys repeatedKeys) const {
  std::error_code error;
  const std::optional<std::string> text = vorn::readWholeFile(file_, error);
  if (!text) {
    return {std::nullopt, error != std::errc::no_such_file_or_directory};
  }
  size_t dropped = 0;
  std::optional<nlohmann::json> document = decodeWithUniqueKeys(*text, repeatedKeys, dropped);
  if (!document) {
    return {std::nullopt, true};
  }
  return {std::move(document), dropped > 0, dropped};
}

JsonStoreFile::Writing JsonStoreFile::write(const nlohmann::json& document, bool preserveExisting,
                                            const StoreFileLock& lock) const {
  Writing result;
  if (!lock.held()) {
    result.error = lock.error();
    return result;
  }
  // Where the lock found the store: a store reached through a link is kept
  // aside and written where the link leads, as every other name of it sees.
  const std::filesystem::path& file = lock.resolvedFile();
  struct stat present {};
  const bool exists = ::lstat(file.c_str(), &present) == 0;
  // The rename below gives the store's name a new file: another name of the
  // old one would go on holding the old list, and the store would be two.
  if (exists && S_ISREG(present.st_mode) && present.st_nlink > 1) {
    result.error = make_error_code(StoreFileError::hasAnotherName);
    return result;
  }
  // The damaged file stays at the store's name until the new one is on the
  // disk and a copy of it has been kept: a write that fails at any step
  // (a full disk) leaves the store as it was, its readable entries still in
  // force.
  std::optional<std::filesystem::path> keptAside;
  bool movedAside = false;
  vorn::AtomicWriteOptions options;
  if (preserveExisting && exists) {
    options.beforeReplacing = [&](const std::filesystem::path& destination) {
      std::error_code error;
      keptAside = vorn::keepDamagedFileCopy(destination, error);
      if (!keptAside && !S_ISREG(present.st_mode)) {
        // A folder or the like in the store's place holds no list to lose,
        // and only moving it makes room for the file.
        keptAside = vorn::moveDamagedFileAside(destination);
        movedAside = keptAside.has_value();
        error = keptAside ? std::error_code{} : std::error_code(errno, std::generic_category());
      }
      return error;
    };
  }
  result.error = vorn::writeFileAtomically(file, vorn::json::encode(document), options);
  if (result.error && keptAside) {
    // Put back as it was: the copy goes, what was moved returns.
    if (movedAside) {
      ::renameat2(AT_FDCWD, keptAside->c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
    } else {
      ::unlink(keptAside->c_str());
    }
    keptAside.reset();
  }
  result.damagedFileMovedTo = std::move(keptAside);
  return result;
}

nlohmann::json unknownMembers(const nlohmann::json& object, std::span<const std::string_view> known) {
  nlohmann::json unknown = nlohmann::json::object();
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      unknown[key] = value;
    }
  }
  return unknown;
}

nlohmann::json withMembers(nlohmann::json object, const nlohmann::json& unknown) {
  for (const auto& [key, value] : unknown.items()) {
    object.emplace(key, value);
  }
  return object;
}

}  // namespace sorvik
