/*
 * Builds the row of mode buttons and later refreshes it. The buttons are made with empty text, so
 * showModes must run before they read as anything. A mode is known only by its position in the
 * symbols, which pick, label and active all share.
 */
#include "SorvikApp/Views/Shared/ModeHeader.h"

#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"

#include <QHBoxLayout>

#include <string>

namespace sorvik {

ModeHeader makeModeHeader(std::span<const std::string_view> symbols, QObject* context,
                          std::function<void(size_t)> pick) {
  ModeHeader header;
  header.body = new QWidget;
  QWidget* body = header.body;
  header.row = new QHBoxLayout(body);
  header.row->setContentsMargins(0, 0, 0, 0);
  header.row->setSpacing(10);
  // The mode buttons wrap onto a second line rather than be cut in a narrow
  // window; what is left of a wide one lies after them.
  auto* modesBody = new QWidget(body);
  auto* modes = new vorn::VornFlowLayout(6, 6, modesBody);
  modes->setContentsMargins(0, 0, 0, 0);
  for (size_t index = 0; index < symbols.size(); ++index) {
    auto* button = new vorn::VornGlassButton(std::string(symbols[index]), QString(), body);
    // Each connection holds its own copy of pick and ends when context is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, context, [pick, index] { pick(index); });
    modes->addWidget(button);
    header.buttons.push_back(button);
  }
  // The stretch gives the buttons the spare width, pushing items added later to the end.
  header.row->addWidget(modesBody, 1);
  header.card = new vorn::VornGlassCard(14, 14, body);
  return header;
}

void showModes(std::span<vorn::VornGlassButton* const> buttons, const std::function<QString(size_t)>& label,
               size_t active) {
  for (size_t index = 0; index < buttons.size(); ++index) {
    PanelStyle::setButtonText(buttons[index], label(index));
    // Set on every button, so the mode active before is cleared.
    buttons[index]->setActive(index == active);
  }
}

}  // namespace sorvik
