#pragma once
// The line a result panel shows when its scan could not read some places
// (the system-junk and duplicate panels): how many, in a short warning line,
// with a disclosure that lists each place with its reason (the first ones
// also in the line's tooltip). Without such places it is hidden: a panel
// whose scan read everything looks as it always did. The texts are pure
// functions, tested without a display. GUI thread only.

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstddef>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

namespace UnreadablePlacesTexts {

// The places listed in the disclosure; the rest are counted (the exported
// reports hold them all).
inline constexpr size_t listedPlaces = 200;
// The places named in the line's tooltip.
inline constexpr size_t tooltipPlaces = 8;

// "1 place could not be read — what it holds is missing from these results."
std::string summary(size_t count, vorn::VornLanguage language);
// "Show" or "Hide".
std::string disclosure(bool expanded, vorn::VornLanguage language);
// The disclosure's accessible name.
std::string disclosureName(bool expanded, vorn::VornLanguage language);
// "<path> — <reason>", names that are not UTF-8 shown with replacements.
std::string placeLine(const UnreadablePlace& place);
// The first `limit` places, one a line, then how many more there are.
std::string placeList(const std::vector<UnreadablePlace>& places, size_t limit, vorn::VornLanguage language);

}  // namespace UnreadablePlacesTexts

class UnreadablePlacesNotice : public shellWidgets::ShapeBackground {
 public:
  explicit UnreadablePlacesNotice(QWidget* parent = nullptr);

  // Shows these places in this language, or hides the notice when there are
  // none. The disclosure stays open or closed while the places stay the same.
  void setPlaces(const std::vector<UnreadablePlace>& places, vorn::VornLanguage language);

  QLabel* summaryLabel() const { return summary_; }
  vorn::VornGlassButton* disclosureButton() const { return disclosure_; }
  // The list of places, shown while the disclosure is open.
  QLabel* placesLabel() const { return places_; }
  bool isExpanded() const { return expanded_; }

 private:
  void setExpanded(bool expanded);
  void applyTexts();

  QLabel* summary_ = nullptr;
  vorn::VornGlassButton* disclosure_ = nullptr;
  QScrollArea* placesArea_ = nullptr;
  QLabel* places_ = nullptr;
  std::vector<UnreadablePlace> shown_;
  vorn::VornLanguage language_ = vorn::VornLanguage::en;
  bool expanded_ = false;
};

}  // namespace sorvik
