#pragma once
// Owns the texts of every language beyond English and Turkish: language packs
// ("<code>.json.lzfse" or "<code>.json") found in a list of folders, merged
// entry by entry (a better folder's entry wins, a missing one still comes from
// a worse folder) and cached per language; plus custom overrides that win over
// everything in every language. Safe to use from any thread: one mutex guards
// the overrides, the cache and the extra folders, and is never held while
// files are read or texts are matched.

#include "VornKit/Localization/LoadedLanguageCatalog.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/StringMap.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A language pack that could not be read, decompressed or decoded.
class VornLocalizationPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VornLocalizationStore {
 public:
  // A store whose extra folders are `searchDirectories`, first = best.
  explicit VornLocalizationStore(std::vector<std::filesystem::path> searchDirectories = {});

  static VornLocalizationStore& shared();

  // "<application support>/Velmora/Localizations", shared by the suite.
  static std::filesystem::path sharedSuiteLocalizationsDirectory();
  // Its "Custom" sub-folder.
  static std::filesystem::path customLanguagePacksDirectory();

  // The text to show: an override, else the English or Turkish literal, else
  // the language's catalogue, then its parent's, else the English text.
  std::string resolve(std::optional<std::string_view> key, std::string_view en, std::string_view tr,
                      VornLanguage language) const;
  std::string string(std::string_view key, std::string_view en, std::string_view tr,
                     VornLanguage language) const {
    return resolve(key, en, tr, language);
  }

  // Loads the language's catalogue now unless cached (nothing for en and tr).
  void preloadIfNeeded(VornLanguage language) const;
  // Whether the interface has texts in the language: English and Turkish
  // always, any other language when a pack for it (or for its fallback
  // parent) holds at least one text. Every text of a language without one
  // is English. Loads the catalogues it asks about unless cached.
  bool hasTexts(VornLanguage language) const;
  // hasTexts() as far as the catalogues already loaded tell it, without
  // reading anything: nothing while the answer needs a catalogue not read
  // yet (after a reload, all of them).
  std::optional<bool> knownHasTexts(VornLanguage language) const;
  // Adds a folder in front of the extra folders (unless already there) and
  // empties the cache either way.
  void registerSearchDirectory(const std::filesystem::path& folder);
  // Replaces the overrides with the texts of a pack file; throws
  // VornLocalizationPackError (or std::system_error for a read error) and
  // then leaves the overrides as they were.
  void loadJSONPack(const std::filesystem::path& file);
  void clearCustomPack();
  void reloadCatalogs();

  // The folders searched for packs, best first.
  std::vector<std::filesystem::path> candidateDirectories() const;

 private:
  std::shared_ptr<const LoadedLanguageCatalog> catalog(VornLanguage language) const;
  std::shared_ptr<const LoadedLanguageCatalog> loadedCatalog(VornLanguage language) const;
  LoadedLanguageCatalog loadCatalogFromDisk(std::string_view code) const;

  mutable std::mutex mutex_;
  StringMap<std::string> customOverrides_;
  mutable StringMap<std::shared_ptr<const LoadedLanguageCatalog>> loadedCatalogs_;
  std::vector<std::filesystem::path> extraSearchDirectories_;
};

}  // namespace vorn
