/*
 * Finds the text to show for a key, an English text and a language, and loads the language packs
 * behind it when they are first needed. A lookup tries the custom overrides, then the literals or
 * the cached catalogue, then the parent's catalogue. catalog() fills the cache through
 * loadCatalogFromDisk(), which merges the packs of all candidate folders. Registering a folder or
 * reloading empties the cache, so the next lookup reads the files again. The mutex is not
 * recursive, so methods release it before calling another one that locks it.
 */
#include "VornKit/Localization/VornLocalizationStore.h"

#include "VornKit/Localization/VornLocalizationPack.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/LzfseDecoder.h"

#include <algorithm>
#include <cctype>
#include <map>

#ifndef VORNKIT_SOURCE_ROOT
#error "VORNKIT_SOURCE_ROOT must name the kit's source folder"
#endif

namespace vorn {
namespace {

// Looks at the last extension only, so "de.json.lzfse" counts as compressed and "de.json" does
// not.
bool hasLzfseExtension(const std::filesystem::path& file) {
  return ascii::lowercased(file.extension().string()) == ".lzfse";
}

// The file's text, decompressed when it is an LZFSE file; nothing when either
// step fails. Packs live in folders the user can write to: a pack that is not
// a regular file, or larger than any real pack, is refused like a damaged one.
std::optional<std::string> packText(const std::filesystem::path& file) {
  std::error_code error;
  auto bytes = readWholeFile(file, error, lzfse::maximumDecodedSize);
  // Covers two cases: a failed read passes on as nothing, and plain JSON is returned as it was
  // read.
  if (!bytes || !hasLzfseExtension(file)) {
    return bytes;
  }
  return lzfse::decompress(*bytes);
}

// Skips empty values, so an untranslated entry in a better folder does not wipe out the text
// already merged from a worse one.
void mergeNonEmpty(const std::map<std::string, std::string>& source, StringMap<std::string>& into) {
  for (const auto& [key, value] : source) {
    if (!value.empty()) {
      into.insert_or_assign(key, value);
    }
  }
}

}  // namespace

VornLocalizationStore::VornLocalizationStore(std::vector<std::filesystem::path> searchDirectories)
    : extraSearchDirectories_(std::move(searchDirectories)) {}

VornLocalizationStore& VornLocalizationStore::shared() {
  static VornLocalizationStore store;
  return store;
}

std::filesystem::path VornLocalizationStore::sharedSuiteLocalizationsDirectory() {
  return ownFolderPath(OwnFolder::localizations);
}

std::filesystem::path VornLocalizationStore::customLanguagePacksDirectory() {
  return sharedSuiteLocalizationsDirectory() / "Custom";
}

std::string VornLocalizationStore::resolve(std::optional<std::string_view> key, std::string_view en,
                                           std::string_view tr, VornLanguage language) const {
  {
    // The lock ends with this block, because catalog() below takes the same mutex and would
    // deadlock if it were still held.
    std::lock_guard lock(mutex_);
    if (!customOverrides_.empty()) {
      if (key) {
        // An override is searched by key first and then by the English text. An empty one counts
        // as missing, so the search goes on.
        if (const auto found = customOverrides_.find(*key);
            found != customOverrides_.end() && !found->second.empty()) {
          return found->second;
        }
      }
      if (const auto found = customOverrides_.find(en);
          found != customOverrides_.end() && !found->second.empty()) {
        return found->second;
      }
    }
  }
  if (language == VornLanguage::en) {
    return std::string(en);
  }
  // An empty Turkish literal falls back to the English one.
  if (language == VornLanguage::tr) {
    return std::string(tr.empty() ? en : tr);
  }
  if (auto found = catalog(language)->lookup(key, en)) {
    return std::move(*found);
  }
  if (const auto parent = language.fallbackParent()) {
    if (auto found = catalog(*parent)->lookup(key, en)) {
      return std::move(*found);
    }
  }
  return std::string(en);
}

void VornLocalizationStore::preloadIfNeeded(VornLanguage language) const {
  if (language != VornLanguage::en && language != VornLanguage::tr) {
    catalog(language);
  }
}

bool VornLocalizationStore::hasTexts(VornLanguage language) const {
  if (language == VornLanguage::en || language == VornLanguage::tr) {
    return true;
  }
  if (!catalog(language)->isEmpty()) {
    return true;
  }
  // Follows the same single parent step as resolve(), so the answer agrees with where a text would
  // be looked up: pt-PT with no pack of its own still has texts if pt-BR has some.
  const auto parent = language.fallbackParent();
  return parent && !catalog(*parent)->isEmpty();
}

std::optional<bool> VornLocalizationStore::knownHasTexts(VornLanguage language) const {
  if (language == VornLanguage::en || language == VornLanguage::tr) {
    return true;
  }
  const auto own = loadedCatalog(language);
  // Null means not loaded yet, which differs from a loaded but empty catalogue: the first leaves
  // the answer open, the second moves on to the parent.
  if (own == nullptr) {
    return std::nullopt;
  }
  if (!own->isEmpty()) {
    return true;
  }
  const auto parent = language.fallbackParent();
  if (!parent) {
    return false;
  }
  const auto parents = loadedCatalog(*parent);
  if (parents == nullptr) {
    return std::nullopt;
  }
  return !parents->isEmpty();
}

void VornLocalizationStore::registerSearchDirectory(const std::filesystem::path& folder) {
  std::lock_guard lock(mutex_);
  // A folder already in the list keeps its place. The cache is emptied all the same, because packs
  // may have been added to that folder since the catalogues were merged.
  if (std::find(extraSearchDirectories_.begin(), extraSearchDirectories_.end(), folder) ==
      extraSearchDirectories_.end()) {
    extraSearchDirectories_.insert(extraSearchDirectories_.begin(), folder);
  }
  loadedCatalogs_.clear();
}

void VornLocalizationStore::loadJSONPack(const std::filesystem::path& file) {
  std::error_code error;
  auto text = readWholeFile(file, error, lzfse::maximumDecodedSize);
  if (!text) {
    throw std::system_error(error, "cannot read language pack " + file.string());
  }
  if (hasLzfseExtension(file)) {
    text = lzfse::decompress(*text);
    if (!text) {
      throw VornLocalizationPackError("damaged compressed language pack " + file.string());
    }
  }
  std::map<std::string, std::string> texts;
  // The flat form is tried first. A pack object with "strings" fails it, since that value is an
  // object, and is then read as a pack, of which only the strings become overrides.
  if (auto flat = VornLocalizationPack::decodeFlatObject(*text)) {
    texts = std::move(*flat);
  } else if (auto pack = VornLocalizationPack::decodePackObject(*text)) {
    texts = std::move(pack->strings);
  } else {
    throw VornLocalizationPackError("not a language pack: " + file.string());
  }
  // Reading, decoding and copying are all done before the lock is taken, so other threads wait
  // only for the move, and a throw happens while the old overrides are still in place.
  StringMap<std::string> overrides(texts.begin(), texts.end());
  std::lock_guard lock(mutex_);
  customOverrides_ = std::move(overrides);
}

void VornLocalizationStore::clearCustomPack() {
  std::lock_guard lock(mutex_);
  customOverrides_.clear();
}

void VornLocalizationStore::reloadCatalogs() {
  std::lock_guard lock(mutex_);
  loadedCatalogs_.clear();
}

std::vector<std::filesystem::path> VornLocalizationStore::candidateDirectories() const {
  std::vector<std::filesystem::path> folders;
  {
    std::lock_guard lock(mutex_);
    folders = extraSearchDirectories_;
  }
  folders.push_back(customLanguagePacksDirectory());
  if (const auto resources = applicationResourcesDirectory()) {
    folders.push_back(*resources / "Localizations");
  }
  folders.push_back(sharedSuiteLocalizationsDirectory());
  folders.push_back(std::filesystem::path(VORNKIT_SOURCE_ROOT) / "Resources" / "Localizations");
  return folders;
}

// Only looks in the cache and returns null for a language not loaded; catalog() is the one that
// reads files.
std::shared_ptr<const LoadedLanguageCatalog> VornLocalizationStore::loadedCatalog(VornLanguage language) const {
  std::lock_guard lock(mutex_);
  const auto found = loadedCatalogs_.find(language.rawValue());
  return found != loadedCatalogs_.end() ? found->second : nullptr;
}

std::shared_ptr<const LoadedLanguageCatalog> VornLocalizationStore::catalog(VornLanguage language) const {
  const std::string code(language.rawValue());
  {
    std::lock_guard lock(mutex_);
    if (const auto found = loadedCatalogs_.find(code); found != loadedCatalogs_.end()) {
      return found->second;
    }
  }
  // Runs without the lock, so two threads may load the same language at once. The later result
  // replaces the cached one, and the shared pointer keeps the earlier catalogue alive for whoever
  // still uses it.
  auto loaded = std::make_shared<const LoadedLanguageCatalog>(loadCatalogFromDisk(code));
  std::lock_guard lock(mutex_);
  loadedCatalogs_.insert_or_assign(code, loaded);
  return loaded;
}

LoadedLanguageCatalog VornLocalizationStore::loadCatalogFromDisk(std::string_view code) const {
  StringMap<std::string> strings;
  std::map<std::string, std::string> templates;
  const auto folders = candidateDirectories();
  // From the worst folder to the best, so that better entries replace worse ones.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    // At most one file per folder is used, the compressed one first. If that is missing, damaged
    // or in neither form, the plain one gets its turn.
    for (const char* extension : {".json.lzfse", ".json"}) {
      const std::filesystem::path file = *folder / (std::string(code) + extension);
      std::error_code error;
      // The error_code form does not throw; a folder that cannot be examined is treated as having
      // no pack.
      if (!std::filesystem::exists(file, error)) {
        continue;
      }
      const auto text = packText(file);
      if (!text) {
        continue;
      }
      // The test for content is needed because a flat object can decode as a pack with nothing in
      // it; such a file goes on to the flat form below.
      if (const auto pack = VornLocalizationPack::decodePackObject(*text);
          pack && (!pack->strings.empty() || !pack->templates.empty())) {
        mergeNonEmpty(pack->strings, strings);
        for (const auto& [source, target] : pack->templates) {
          if (!target.empty()) {
            templates.insert_or_assign(source, target);
          }
        }
        break;
      }
      if (const auto flat = VornLocalizationPack::decodeFlatObject(*text)) {
        mergeNonEmpty(*flat, strings);
        break;
      }
    }
  }
  // The empty catalogue is cached by catalog() like any other, so a language without packs does
  // not cause a new search of the folders on every lookup.
  if (strings.empty() && templates.empty()) {
    return LoadedLanguageCatalog::empty();
  }
  return LoadedLanguageCatalog(std::move(strings), templates);
}

}  // namespace vorn
