#include "SorvikCore/Performance/MemoryOffloadSibling.h"

namespace sorvik {
namespace {

class AbsentSibling final : public MemoryOffloadSibling {
 public:
  bool isPresent() const override { return false; }
  MemoryOffloadOutcome requestSmartOffload(std::chrono::seconds) const override { return {}; }
};

}  // namespace

std::shared_ptr<const MemoryOffloadSibling> absentMemoryOffloadSibling() {
  static const auto sibling = std::make_shared<const AbsentSibling>();
  return sibling;
}

}  // namespace sorvik
