#pragma once
// What the language controls know and do, free of any widget: whether the
// user follows the system language, the entries of the picker and of the
// menu (the system entry, then the 37 languages by English name) and which
// is ticked, and what a choice does.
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
#include <string>
#include <vector>

namespace vorn {

class VornLanguagePickerModel {
 public:
  using OnSelect = std::function<void(VornLanguage)>;

  struct Entry {
    std::string label;
    VornLanguageSelection selection;
    bool checked = false;
  };

  VornLanguagePickerModel(VornLanguage language, OnSelect onSelect,
                          VornUserDefaults& defaults = VornUserDefaults::standard());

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
  // The system entry and one entry per language (by English name); the
  // checked entry is the current selection. A divider follows the first.
  std::vector<Entry> entries() const;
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
  bool followingSystem_;
  bool hostWrites_ = false;
};

}  // namespace vorn
