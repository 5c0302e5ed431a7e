#pragma once
// The process-wide pool of 256 KiB listing buffers that every directory read
// borrows from, so that scans running on many threads do not allocate a
// buffer per folder. A borrowed buffer belongs to one thread until it is given
// back. Safe to use from any thread; the lock is held only to pop or append.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvik {

class BulkReadBuffer {
 public:
  explicit BulkReadBuffer(int64_t byteCount)
      : memory_(new std::byte[static_cast<size_t>(byteCount)]), byteCount_(byteCount) {}

  std::byte* pointer() const { return memory_.get(); }
  int64_t byteCount() const { return byteCount_; }

 private:
  std::unique_ptr<std::byte[]> memory_;  // uninitialised
  int64_t byteCount_;
};

class BulkReadBufferPool {
 public:
  static constexpr int64_t defaultBufferSize = 262'144;

  // Keeps at most max(1, maxPooled) idle buffers of `bufferSize` bytes.
  BulkReadBufferPool(int maxPooled, int64_t bufferSize);

  // 24 idle buffers of 256 KiB at most. Its first use also raises the
  // process's open-file limit (see OpenFileLimit.h).
  static BulkReadBufferPool& shared();

  int maxPooled() const { return maxPooled_; }
  int64_t bufferSize() const { return bufferSize_; }
  size_t idleCount() const;

  // The most recently returned idle buffer, or a new one.
  std::unique_ptr<BulkReadBuffer> borrow();
  // Keeps the buffer for reuse when it has this pool's size and there is room.
  void release(std::unique_ptr<BulkReadBuffer> buffer);
  // Frees the idle buffers: once a large scan has ended, its readers' 6 MiB
  // need not stay beside what it found until the next one.
  void releaseIdle();

  // A borrowed buffer that goes back to its pool when the lease ends.
  class Lease {
   public:
    explicit Lease(BulkReadBufferPool& pool) : pool_(&pool), buffer_(pool.borrow()) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_->release(std::move(buffer_)); }
    BulkReadBuffer& operator*() const { return *buffer_; }
    BulkReadBuffer* operator->() const { return buffer_.get(); }

   private:
    BulkReadBufferPool* pool_;
    std::unique_ptr<BulkReadBuffer> buffer_;
  };

  // Runs `body` with a borrowed buffer and gives it back however the body ends.
  template <typename Body>
  auto withBuffer(Body&& body) {
    Lease lease(*this);
    return body(*lease);
  }

 private:
  int maxPooled_;
  int64_t bufferSize_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<BulkReadBuffer>> idle_;
};

}  // namespace sorvik
