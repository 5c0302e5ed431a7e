/*
 * Builds a confirmation request under a fresh id; the removed-for-good and unreadable lists start
 * empty and both file counts start at zero.
 */
#include "SorvikApp/ViewModels/TrashConfirmationRequest.h"

#include "VornKit/Utilities/Uuid.h"

#include <utility>

namespace sorvik {

TrashConfirmationRequest TrashConfirmationRequest::make(std::vector<std::string> urls, int64_t estimatedBytes,
                                                        std::string title) {
  return TrashConfirmationRequest{vorn::uuid::randomUppercase(), std::move(urls), estimatedBytes, std::move(title), {}, {}};
}

}  // namespace sorvik
