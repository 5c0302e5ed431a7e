#pragma once
// The memory that the thumbnail decodes running at once may take together
// (VornImage::thumbnailDecodingBytes): a decode takes its share before it
// allocates and gives it back when it ends, waiting while others hold the
// rest, and a decode that alone would need more than the whole is turned
// down. So however large the pictures, and however many threads decode
// them, decoding never holds more than the allowance. Internal to the kit;
// safe from any thread (never from the window's thread, which must not
// wait).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vorn {

class DecodingAllowance {
 public:
  explicit DecodingAllowance(size_t totalBytes) : total_(totalBytes) {}
  // The process's allowance, shared by every thumbnail decode.
  static DecodingAllowance& shared();

  // A share held until it is destroyed.
  class Share {
   public:
    Share(Share&& other) noexcept : allowance_(other.allowance_), bytes_(other.bytes_) { other.allowance_ = nullptr; }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    Share& operator=(Share&&) = delete;
    ~Share();
    size_t bytes() const { return bytes_; }

   private:
    friend class DecodingAllowance;
    Share(DecodingAllowance* allowance, size_t bytes) : allowance_(allowance), bytes_(bytes) {}
    DecodingAllowance* allowance_;
    size_t bytes_;
  };

  // `bytes` of the allowance, once they are free; nothing at once when they
  // are more than the whole.
  std::optional<Share> take(size_t bytes);

  size_t total() const { return total_; }
  size_t held() const;

 private:
  void giveBack(size_t bytes);

  const size_t total_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  size_t held_ = 0;
  uint64_t nextTurn_ = 0;
  uint64_t servedTurn_ = 0;
};

}  // namespace vorn
