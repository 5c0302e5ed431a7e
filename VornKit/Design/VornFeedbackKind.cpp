/*
 * Maps each feedback kind to its raw text, symbol key and title, and raw text back to its kind.
 */
#include "VornKit/Design/VornFeedbackKind.h"

#include "VornKit/Localization/VornText.h"

namespace vorn {

std::string_view rawValue(VornFeedbackKind kind) {
  switch (kind) {
    case VornFeedbackKind::bug: return "bug";
    case VornFeedbackKind::feature: return "feature";
    case VornFeedbackKind::newApp: return "new_app";
    case VornFeedbackKind::general: return "general";
  }
  return "general";
}

// Compares against rawValue() itself, so the two directions cannot drift apart; a new kind must
// also join allFeedbackKinds or its text is not found. The match is exact: "new_app" gives newApp,
// "New_App" gives nothing.
std::optional<VornFeedbackKind> feedbackKindFromRawValue(std::string_view text) {
  for (const VornFeedbackKind kind : allFeedbackKinds) {
    if (rawValue(kind) == text) {
      return kind;
    }
  }
  return std::nullopt;
}

std::string_view symbolName(VornFeedbackKind kind) {
  switch (kind) {
    case VornFeedbackKind::bug: return "ladybug.fill";
    case VornFeedbackKind::feature: return "sparkles";
    case VornFeedbackKind::newApp: return "lightbulb.fill";
    case VornFeedbackKind::general: return "bubble.left.and.bubble.right.fill";
  }
  // A fallback for a value outside the enum; the four kinds have returned by here.
  return "sparkles";
}

std::string title(VornFeedbackKind kind, VornLanguage language) {
  switch (kind) {
    case VornFeedbackKind::bug: return vornText("Bug Report", "Hata Bildirimi", language);
    case VornFeedbackKind::feature: return vornText("Feature & Improvement", "Özellik & İyileştirme", language);
    case VornFeedbackKind::newApp: return vornText("New App Idea", "Yeni Program Fikri", language);
    case VornFeedbackKind::general: return vornText("General Feedback", "Genel Görüş", language);
  }
  return {};
}

}  // namespace vorn
