#pragma once
// The header card that opens a panel with sub-modes: one glass button per
// mode (its symbol, then its label) at the start, wrapping onto more lines
// when the card is narrow, then whatever the panel adds to `row`. The panel keeps the buttons and shows the
// labels and the active mode on every refresh. GUI thread only.

#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

class QHBoxLayout;
class QObject;
class QWidget;

namespace vorn {
class VornGlassButton;
}

namespace sorvik {

struct ModeHeader {
  QWidget* card = nullptr;
  QWidget* body = nullptr;     // the card's content, the parent of the panel's items
  QHBoxLayout* row = nullptr;  // the panel's own items go here, at the end
  std::vector<vorn::VornGlassButton*> buttons;
};

// One button per symbol; a click on the i-th calls pick(i) in `context`.
ModeHeader makeModeHeader(std::span<const std::string_view> symbols, QObject* context,
                          std::function<void(size_t)> pick);

// Labels the buttons (and names them for assistive technology) and marks the
// active one.
void showModes(std::span<vorn::VornGlassButton* const> buttons, const std::function<QString(size_t)>& label,
               size_t active);

}  // namespace sorvik
