#include "VornKit/Design/VornLanguagePickerModel.h"

#include "VornKit/Localization/VornText.h"

namespace vorn {

VornLanguagePickerModel::VornLanguagePickerModel(VornLanguage language, OnSelect onSelect, VornUserDefaults& defaults)
    : language_(language),
      onSelect_(std::move(onSelect)),
      defaults_(defaults),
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

std::string VornLanguagePickerModel::systemEntryLabel() const {
  return vornText("System Language", "Sistem Dili", language_) + " (" +
         std::string(VornLanguage::systemResolved().nativeName()) + ")";
}

std::vector<VornLanguagePickerModel::Entry> VornLanguagePickerModel::entries() const {
  std::vector<Entry> list;
  list.reserve(VornLanguage::caseCount + 1);
  list.push_back({systemEntryLabel(), VornLanguageSelection::system(), followingSystem_});
  for (const VornLanguage language : VornLanguage::sortedCases()) {
    list.push_back({language.displayName(), VornLanguageSelection::explicitLanguage(language),
                    !followingSystem_ && language == language_});
  }
  return list;
}

std::string VornLanguagePickerModel::titleText() const { return vornText("Language", "Dil", language_); }

}  // namespace vorn
