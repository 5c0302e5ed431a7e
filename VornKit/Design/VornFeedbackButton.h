#pragma once
// The ready-made button to the maker's feedback page. A click opens the
// page for this application in the user's browser (VornFeedbackService::
// openInBrowser with the button's own fields); it never submits anything and
// reports nothing, also when no address can be formed. Two looks: a small
// glass capsule with the feedback symbol that never grows beyond its ideal
// size, and a labelled glass button.

#include "VornKit/Design/VornFeedbackKind.h"
#include "VornKit/Design/VornFeedbackService.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/VornAppVersion.h"

#include <QAbstractButton>

#include <optional>
#include <string>

namespace vorn {

enum class VornFeedbackButtonStyle { compactIcon, labeledPill };

class VornGlassButton;

class VornFeedbackButton : public QWidget {
  Q_OBJECT

 public:
  VornFeedbackButton(std::string appName, VornAppVersion version, VornFeedbackKind kind, VornLanguage language,
                     VornFeedbackButtonStyle style, std::optional<std::string> baseURL = std::nullopt,
                     QWidget* parent = nullptr);

  // Where a click sends the page address; the desktop's browser by default.
  void setUrlOpener(VornFeedbackService::UrlOpener opener) { opener_ = std::move(opener); }

  VornFeedbackButtonStyle style() const { return style_; }
  // The tooltip (and, compact, the accessible name).
  static std::string tooltipText(VornLanguage language);
  // The label of the labelled look.
  static std::string labelText(VornLanguage language);
  static constexpr std::string_view symbolName = "bubble.left.and.exclamationmark.bubble.right";

  // The button that takes the click.
  QAbstractButton* button() const { return button_; }
  // What a click does.
  void open() const;

 private:
  std::string appName_;
  VornAppVersion version_;
  VornFeedbackKind kind_;
  VornLanguage language_;
  VornFeedbackButtonStyle style_;
  std::optional<std::string> baseURL_;
  VornFeedbackService::UrlOpener opener_;
  QAbstractButton* button_ = nullptr;
};

}  // namespace vorn
