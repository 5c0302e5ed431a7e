#pragma once
// The feedback service's base address sources outside the call, the
// environment variable and the stored setting, cleared for one scope and put
// back as they were after it: a test starts with neither and leaves nothing
// of its own behind for the tests that run after it in the process.

#include "VornKit/Design/VornFeedbackService.h"
#include "VornKit/Platform/VornUserDefaults.h"

#include "support/TemporaryFolder.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace vorn::uitest {

class FeedbackAddressScope {
 public:
  FeedbackAddressScope()
      : environment_(VornFeedbackService::baseURLEnvironmentVariable, std::nullopt),
        stored_(VornUserDefaults::standard().value(VornFeedbackService::baseURLDefaultsKey)) {
    VornUserDefaults::standard().remove(VornFeedbackService::baseURLDefaultsKey);
  }
  ~FeedbackAddressScope() {
    if (stored_) {
      VornUserDefaults::standard().set(VornFeedbackService::baseURLDefaultsKey, *stored_);
    } else {
      VornUserDefaults::standard().remove(VornFeedbackService::baseURLDefaultsKey);
    }
  }
  FeedbackAddressScope(const FeedbackAddressScope&) = delete;
  FeedbackAddressScope& operator=(const FeedbackAddressScope&) = delete;

 private:
  sorvik::testing::ScopedEnvironment environment_;
  std::optional<nlohmann::json> stored_;
};

}  // namespace vorn::uitest
