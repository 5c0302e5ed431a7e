/*
 * Builds a toast by pairing the given text and error flag with a fresh id.
 */
#include "SorvikApp/ViewModels/ToastMessage.h"

#include "VornKit/Utilities/Uuid.h"

#include <utility>

namespace sorvik {

ToastMessage ToastMessage::make(vorn::VornBilingualText text, bool isError) {
  return ToastMessage{vorn::uuid::randomUppercase(), std::move(text), isError};
}

}  // namespace sorvik
