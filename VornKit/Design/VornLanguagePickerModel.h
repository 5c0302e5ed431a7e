#pragma once
// What the language controls know and do, free of any widget: whether the
// user follows the system language, the entries of the picker and of the
// menu (the system entry, then the languages the interface has texts in, by
// English name) and which is ticked, and what a choice does.
//
// Of the 37 languages only English, Turkish and those of an installed
// language pack have texts; a language without them would show every text
// in English under its own short code, so it is not offered. The chosen
// language stays listed, ticked, even without texts, and its entry says
// that its texts are English; so does the system entry when the system's
// language has none.
//
// Choosing a language stores it, announces it and hands it to the host.
// Choosing the system entry stores "system", announces the system's
// language and hands that language to the host while stores are held back,
// so the host applying it (VornLanguage::setCurrent) leaves "system" stored.
// The host always receives a concrete language. The model shows the
// language it is given and never reads the current language itself.
// GUI thread only.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/VornUserDefaults.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

class VornLanguagePickerModel {
 public:
  using OnSelect = std::function<void(VornLanguage)>;
  // Whether the interface has texts in a language, or nothing while that is
  // not known yet; by default what the shared localisation store knows now
  // (storeHasTexts).
  using HasTexts = std::function<std::optional<bool>(VornLanguage)>;

  struct Entry {
    std::string label;
    VornLanguageSelection selection;
    bool checked = false;
  };

  VornLanguagePickerModel(VornLanguage language, OnSelect onSelect,
                          VornUserDefaults& defaults = VornUserDefaults::standard(), HasTexts hasTexts = {});

  VornLanguage language() const { return language_; }
  void setLanguage(VornLanguage language) { language_ = language; }
  bool isFollowingSystem() const { return followingSystem_; }
  // `system` while following the system, else the shown language.
  VornLanguageSelection selection() const;

  // Reads the stored preference again; true when that changed the state.
  bool syncFromDefaults();
  void chooseSystem();
  void choose(VornLanguage language);
  // For a host that writes the settings file itself, off its GUI thread
  // (its handler of the choice stores the language again): choose() and
  // chooseSystem() then keep the choice in the store's memory only and
  // write no file.
  void leaveWritingToHost() { hostWrites_ = true; }
  void choose(const VornLanguageSelection& selection);

  // "System Language (<native name of the system language>)" in the shown language.
  std::string systemEntryLabel() const;
  // The system entry and one entry per offered language (by English name);
  // the checked entry is the current selection. A divider follows the first.
  std::vector<Entry> entries() const;

  // The rule both language menus follow (this model's and the main menu's):
  // the languages known to have texts, by English name, and `chosen` among
  // them even without texts.
  static std::vector<VornLanguage> offeredLanguages(std::optional<VornLanguage> chosen, const HasTexts& hasTexts);
  // A language's entry, "Deutsch (German)", with " — English texts" (in
  // `shownIn`) when it is known to have no texts.
  static std::string entryLabel(VornLanguage language, VornLanguage shownIn, const HasTexts& hasTexts);
  // "System Language (<native name of the system language>)" in `shownIn`,
  // marked the same way.
  static std::string systemEntryLabel(VornLanguage shownIn, const HasTexts& hasTexts);
  // What the shared localisation store knows now, reading nothing
  // (VornLocalizationStore::knownHasTexts): a menu opened before the packs
  // were read shows English, Turkish and the chosen language, and is filled
  // again once they are (VornLanguagePackLookup.h).
  static HasTexts storeHasTexts();
  // "Language" in the shown language: the default title and the tooltip.
  std::string titleText() const;
  // The short code of the shown language: "EN", "PT-PT", "ZH-TW".
  std::string shortCode() const { return language_.shortCode(); }

  // Arabic, Persian and Hebrew are written right to left.
  static bool isRightToLeft(VornLanguage language) { return language.isRTL(); }

 private:
  VornLanguage language_;
  OnSelect onSelect_;
  VornUserDefaults& defaults_;
  HasTexts hasTexts_;
  bool followingSystem_;
  bool hostWrites_ = false;
};

}  // namespace vorn
