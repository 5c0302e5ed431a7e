/*
 * Derives the menu entries and the current selection from three things: the language the host
 * shows, whether the stored preference follows the system, and a lookup of which languages have
 * texts. A choice goes to VornLanguage and to the host's callback and updates the following flag,
 * but leaves the shown language as it is until the host calls setLanguage(). entries() works its
 * list out anew at each call, so a control sees newly read packs just by asking again.
 */
#include "VornKit/Design/VornLanguagePickerModel.h"

#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Localization/VornText.h"

namespace vorn {

// An empty `hasTexts` is replaced by the store's lookup, so the other methods can call the member
// unchecked. `defaults` is kept as a reference and has to outlive the model.
VornLanguagePickerModel::VornLanguagePickerModel(VornLanguage language, OnSelect onSelect, VornUserDefaults& defaults,
                                                 HasTexts hasTexts)
    : language_(language),
      onSelect_(std::move(onSelect)),
      defaults_(defaults),
      hasTexts_(hasTexts ? std::move(hasTexts) : storeHasTexts()),
      followingSystem_(VornLanguage::isFollowingSystem(defaults)) {}

VornLanguageSelection VornLanguagePickerModel::selection() const {
  return followingSystem_ ? VornLanguageSelection::system() : VornLanguageSelection::explicitLanguage(language_);
}

bool VornLanguagePickerModel::syncFromDefaults() {
  const bool following = VornLanguage::isFollowingSystem(defaults_);
  if (following == followingSystem_) {
    return false;
  }
  followingSystem_ = following;
  return true;
}

void VornLanguagePickerModel::chooseSystem() {
  followingSystem_ = true;
  // Handed to VornLanguage to run rather than called here, because stores are held back during
  // that call.
  const auto applyInHost = [this] {
    if (onSelect_) {
      onSelect_(VornLanguage::systemResolved());
    }
  };
  if (hostWrites_) {
    VornLanguage::applyFollowSystemInMemory(applyInHost, defaults_);
  } else {
    VornLanguage::applyFollowSystem(applyInHost, defaults_);
  }
}

void VornLanguagePickerModel::choose(VornLanguage language) {
  if (hostWrites_) {
    VornLanguage::setCurrentInMemory(language, defaults_);
  } else {
    VornLanguage::setCurrent(language, defaults_);
  }
  // Set before the host is called, so a callback that reads selection() or entries() finds an
  // explicit choice.
  followingSystem_ = false;
  if (onSelect_) {
    onSelect_(language);
  }
}

void VornLanguagePickerModel::choose(const VornLanguageSelection& selection) {
  if (selection.isSystem()) {
    chooseSystem();
  } else {
    choose(*selection.language());
  }
}

VornLanguagePickerModel::HasTexts VornLanguagePickerModel::storeHasTexts() {
  return [](VornLanguage language) { return VornLocalizationStore::shared().knownHasTexts(language); };
}

std::vector<VornLanguage> VornLanguagePickerModel::offeredLanguages(std::optional<VornLanguage> chosen,
                                                                    const HasTexts& hasTexts) {
  std::vector<VornLanguage> offered;
  for (const VornLanguage language : VornLanguage::sortedCases()) {
    // Not known yet counts as no texts here. The chosen language passes by the first test whatever
    // the lookup says; with nothing chosen that test matches no language.
    if (language == chosen || hasTexts(language).value_or(false)) {
      offered.push_back(language);
    }
  }
  return offered;
}

namespace {

std::string withTextsNote(std::string label, VornLanguage language, VornLanguage shownIn,
                          const VornLanguagePickerModel::HasTexts& hasTexts) {
  // Unlike in offeredLanguages(), not known yet differs from no texts: the note appears for a
  // definite no, so it is not shown and then taken back when the packs are read.
  if (hasTexts(language) == std::optional(false)) {
    label += vornText(" \u2014 English texts", " \u2014 metinler İngilizce", shownIn);
  }
  return label;
}

}  // namespace

std::string VornLanguagePickerModel::entryLabel(VornLanguage language, VornLanguage shownIn, const HasTexts& hasTexts) {
  return withTextsNote(language.displayName(), language, shownIn, hasTexts);
}

std::string VornLanguagePickerModel::systemEntryLabel(VornLanguage shownIn, const HasTexts& hasTexts) {
  const VornLanguage system = VornLanguage::systemResolved();
  return withTextsNote(
      vornText("System Language", "Sistem Dili", shownIn) + " (" + std::string(system.nativeName()) + ")", system,
      shownIn, hasTexts);
}

std::string VornLanguagePickerModel::systemEntryLabel() const { return systemEntryLabel(language_, hasTexts_); }

std::vector<VornLanguagePickerModel::Entry> VornLanguagePickerModel::entries() const {
  std::vector<Entry> list;
  list.push_back({systemEntryLabel(), VornLanguageSelection::system(), followingSystem_});
  // While the system is followed no language is ticked, and the shown one is listed only if it has
  // texts.
  const std::optional<VornLanguage> chosen = followingSystem_ ? std::nullopt : std::optional(language_);
  for (const VornLanguage language : offeredLanguages(chosen, hasTexts_)) {
    list.push_back({entryLabel(language, language_, hasTexts_), VornLanguageSelection::explicitLanguage(language),
                    language == chosen});
  }
  return list;
}

std::string VornLanguagePickerModel::titleText() const { return vornText("Language", "Dil", language_); }

}  // namespace vorn
