/*
 * Builds the errors of a feedback submission and puts them into words. New errors come from the
 * factory functions, since the constructor is private; each fills in at most one of number and
 * text and leaves the rest at 0 or empty. The wording is made from these fields on each request,
 * in the language asked for.
 */
#include "VornKit/Design/VornFeedbackError.h"

#include "VornKit/Design/VornFeedbackService.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"

namespace vorn {

VornFeedbackError::VornFeedbackError(Kind kind, int number, std::string text)
    : kind_(kind), number_(number), text_(std::move(text)) {
  // what() is noexcept and returns a bare pointer, so its text has to exist beforehand and live in
  // the object. The call reads kind_, number_ and text_, which are set by now.
  english_ = localizedDescription(VornLanguage::en);
}

VornFeedbackError VornFeedbackError::tooManyScreenshots(int limit) { return {Kind::tooManyScreenshots, limit, {}}; }
VornFeedbackError VornFeedbackError::screenshotTooLarge(int megabytes) {
  return {Kind::screenshotTooLarge, megabytes, {}};
}
VornFeedbackError VornFeedbackError::serverRejected(std::string text) {
  return {Kind::serverRejected, 0, std::move(text)};
}
VornFeedbackError VornFeedbackError::networkFailure(std::string detail) {
  return {Kind::networkFailure, 0, std::move(detail)};
}
VornFeedbackError VornFeedbackError::invalidEndpoint() { return {Kind::invalidEndpoint, 0, {}}; }
VornFeedbackError VornFeedbackError::invalidEmail() { return {Kind::invalidEmail, 0, {}}; }
VornFeedbackError VornFeedbackError::messageTooShort() { return {Kind::messageTooShort, 0, {}}; }

std::string VornFeedbackError::localizedDescription(VornLanguage language) const {
  const std::string n = vornGroupedCount(number_, language);
  const std::string domain(VornFeedbackService::webDomain);
  switch (kind_) {
    case Kind::tooManyScreenshots:
      return vornText("You can attach up to " + n + " " + englishNoun(number_, "screenshot", "screenshots") + ".",
                      "En fazla " + n + " ekran görüntüsü ekleyebilirsiniz.", language);
    case Kind::screenshotTooLarge:
      return vornText("Each screenshot must be smaller than " + n + " MB.",
                      "Her ekran görüntüsü en fazla " + n + " MB olabilir.", language);
    case Kind::serverRejected:
      // The same in both languages; for a reply without a usable message the service puts "HTTP
      // 500" or the like here.
      return text_;
    case Kind::networkFailure:
      return vornText("Could not reach " + domain + " (" + text_ +
                          "). You can open the feedback page in your browser instead.",
                      domain + " adresine ulaşılamadı (" + text_ +
                          "). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.",
                      language);
    case Kind::invalidEndpoint:
      return vornText("Feedback server address could not be resolved.", "Geri bildirim sunucu adresi çözümlenemedi.",
                      language);
    case Kind::invalidEmail:
      return vornText("Please enter a valid email address.", "Lütfen geçerli bir e-posta adresi girin.", language);
    case Kind::messageTooShort:
      // The 10 is written out in both texts and has to match the limit in prepare(), which counts
      // the graphemes of the trimmed message.
      return vornText("Please write a bit more detail (at least 10 characters).",
                      "Lütfen en az 10 karakterlik kısa bir açıklama yazın.", language);
  }
  // Reached just by a value outside the enum, as each kind returns above.
  return {};
}

std::string VornFeedbackError::localizedDescription() const { return localizedDescription(VornLanguage::current()); }

}  // namespace vorn
