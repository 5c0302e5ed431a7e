/*
 * Provides two stateless siblings, one that does nothing and one that forwards to the suite's
 * command bus. Each accessor builds its instance on the first call and then shares it with every
 * caller. Presence is looked up afresh on each call, and a request does not check it first.
 */
#include "SorvikCore/Performance/MemoryOffloadSibling.h"

#include "VornKit/System/VornSuiteCommandBus.h"

namespace sorvik {
namespace {

class AbsentSibling final : public MemoryOffloadSibling {
 public:
  bool isPresent() const override { return false; }
  // The default outcome has succeeded false and empty texts, so a caller that skips isPresent gets
  // an ordinary failure.
  MemoryOffloadOutcome requestSmartOffload(std::chrono::seconds) const override { return {}; }
};

class SuiteSibling final : public MemoryOffloadSibling {
 public:
  bool isPresent() const override {
    const vorn::VornSuiteApp tindle = vorn::VornSuiteApp::tindle;
    return tindle.isCLIAvailable() || tindle.isInstalled();
  }

  MemoryOffloadOutcome requestSmartOffload(std::chrono::seconds timeout) const override {
    const auto result = vorn::VornSuiteCommandBus::shared().execute(
        vorn::VornSuiteCommandKind::tindleSmartOffload, vorn::VornSuiteApp::sorvik, vorn::VornSuiteApp::tindle,
        {.timeoutSeconds = static_cast<double>(timeout.count())});
    return MemoryOffloadOutcome{result.succeeded, result.stdout, result.summary};
  }
};

}  // namespace

std::shared_ptr<const MemoryOffloadSibling> suiteMemoryOffloadSibling() {
  static const auto sibling = std::make_shared<const SuiteSibling>();
  return sibling;
}

std::shared_ptr<const MemoryOffloadSibling> absentMemoryOffloadSibling() {
  static const auto sibling = std::make_shared<const AbsentSibling>();
  return sibling;
}

}  // namespace sorvik
