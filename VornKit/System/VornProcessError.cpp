/*
 * Builds the tool errors through one factory per kind and words them in the language asked for.
 * Each factory fills its fields first and stores the English text last, because
 * localizedDescription reads those fields and what() needs a text that lives as long as the error.
 */
#include "VornKit/System/VornProcessError.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {

VornProcessError VornProcessError::binaryNotFound(std::string toolName) {
  VornProcessError error(Kind::binaryNotFound);
  error.toolName_ = std::move(toolName);
  error.english_ = error.localizedDescription(VornLanguage::en);
  return error;
}

VornProcessError VornProcessError::nonZeroExit(int32_t exitCode, std::string errorOutput) {
  VornProcessError error(Kind::nonZeroExit);
  error.exitCode_ = exitCode;
  error.errorOutput_ = std::move(errorOutput);
  error.english_ = error.localizedDescription(VornLanguage::en);
  return error;
}

VornProcessError VornProcessError::cancelled() {
  VornProcessError error(Kind::cancelled);
  error.english_ = error.localizedDescription(VornLanguage::en);
  return error;
}

std::string VornProcessError::localizedDescription(VornLanguage language) const {
  switch (kind_) {
    case Kind::binaryNotFound:
      return vornText("Required executable '" + toolName_ + "' was not found.",
                      "Gerekli '" + toolName_ + "' aracı bulunamadı.", language);
    case Kind::nonZeroExit: {
      // Output of white space alone counts as empty, so exit code 2 with just a line feed gives
      // "Process exited with code 2."
      const auto trimmed = unicode::trimmingWhitespace(errorOutput_);
      if (!trimmed.empty()) {
        return std::string(trimmed);
      }
      return "Process exited with code " + number::integer(exitCode_) + ".";
    }
    case Kind::cancelled:
      return vornText("Operation cancelled.", "İşlem iptal edildi.", language);
  }
  return {};
}

std::string VornProcessError::localizedDescription() const {
  // The language is looked up at each call, while what() keeps its English text.
  return localizedDescription(VornLanguage::current());
}

}  // namespace vorn
