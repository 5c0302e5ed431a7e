#include "VornKit/Vision/DecodingAllowance.h"

#include "VornKit/Vision/VornImage.h"

namespace vorn {

DecodingAllowance& DecodingAllowance::shared() {
  static DecodingAllowance* allowance = new DecodingAllowance(VornImage::thumbnailDecodingBytes);
  return *allowance;
}

DecodingAllowance::Share::~Share() {
  if (allowance_ != nullptr) {
    allowance_->giveBack(bytes_);
  }
}

std::optional<DecodingAllowance::Share> DecodingAllowance::take(size_t bytes) {
  if (bytes > total_) {
    return std::nullopt;
  }
  std::unique_lock lock(mutex_);
  // First come, first served: a large share waiting is not overtaken for
  // ever by small ones.
  const uint64_t turn = nextTurn_++;
  freed_.wait(lock, [&] { return turn == servedTurn_ && total_ - held_ >= bytes; });
  ++servedTurn_;
  held_ += bytes;
  lock.unlock();
  freed_.notify_all();  // the next in line may fit beside this one
  return Share(this, bytes);
}

size_t DecodingAllowance::held() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

void DecodingAllowance::giveBack(size_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    held_ -= bytes;
  }
  freed_.notify_all();
}

}  // namespace vorn
