#pragma once
// The categories of user feedback, in their fixed order. The raw value is
// also the wire value of a submission and the "type" of the feedback page.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

enum class VornFeedbackKind { bug, feature, newApp, general };

inline constexpr std::array<VornFeedbackKind, 4> allFeedbackKinds{
    VornFeedbackKind::bug, VornFeedbackKind::feature, VornFeedbackKind::newApp, VornFeedbackKind::general};

// "bug", "feature", "new_app", "general".
std::string_view rawValue(VornFeedbackKind kind);
std::optional<VornFeedbackKind> feedbackKindFromRawValue(std::string_view text);
// The key of the kind's symbol in VornSymbolIcon.
std::string_view symbolName(VornFeedbackKind kind);
// "Bug Report", "Feature & Improvement", ... in the language.
std::string title(VornFeedbackKind kind, VornLanguage language);

}  // namespace vorn
