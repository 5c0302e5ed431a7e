/*
 * File digests are compared with an outside tool, with known values and with hand-built input, so
 * an error in the hashing can't hide behind itself. The partial fingerprint is rebuilt by hand as
 * the file size in eight bytes, then a sample from the start and, for files longer than the
 * sample, one from the end. Paths that can't be read to an end must throw. The last part runs a
 * child process in which a worker thread outlives the start of exit.
 */
#include "VornKit/Utilities/VornChecksum.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace vorn {
namespace {

using sorvik::testing::randomBytes;
using sorvik::testing::TemporaryFolder;

// The reference digest from coreutils, which every system has.
std::string sha256sum(const std::filesystem::path& file) {
  // The quotes carry spaces through the shell; the path itself must hold no single quote.
  const std::string command = "sha256sum '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return {};
  }
  // The tool prints 64 hex digits before the file name, so reading 64 bytes takes just the digest.
  // If the command fails, the string comes out shorter and the caller's size assertion stops the
  // test.
  char digest[65] = {};
  const size_t read = std::fread(digest, 1, 64, pipe);
  ::pclose(pipe);
  return std::string(digest, read);
}

TEST(VornChecksumTest, Sha256MatchesCoreutils) {
  TemporaryFolder folder;
  constexpr size_t mebibyte = 1'048'576;
  // The sizes sit around the mebibyte passed below, where a last piece of one byte or an exactly
  // full one could go wrong. Passing 4096 instead must give the same digest.
  for (const size_t size : {size_t{0}, size_t{1}, mebibyte - 1, mebibyte, mebibyte + 1}) {
    SCOPED_TRACE(size);
    const auto file = folder.writeFile("file-" + std::to_string(size), randomBytes(size, 7));
    const std::string expected = sha256sum(file);
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(VornChecksum::sha256(file, mebibyte), expected);
    EXPECT_EQ(VornChecksum::sha256(file, 4096), expected);
  }
}

TEST(VornChecksumTest, Md5OfFilesMatchesKnownDigests) {
  TemporaryFolder folder;
  struct Case {
    std::string contents;
    size_t chunk;
    const char* digest;
  };
  const Case cases[] = {
      {"", 4096, "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
      {std::string(100'000, 'a'), 4096, "1af6d6f2f682f76f80e606aeaaee1680"},
  };
  for (const Case& test : cases) {
    const auto file = folder.writeFile("md5-" + std::to_string(test.contents.size()), test.contents);
    EXPECT_EQ(VornChecksum::md5(file, test.chunk), test.digest) << test.contents.size();
  }
  EXPECT_THROW(VornChecksum::md5(folder.path()), std::system_error);
}

TEST(VornChecksumTest, KnownDigests) {
  EXPECT_EQ(VornChecksum::sha256OfBytes(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(VornChecksum::sha256OfBytes("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Only the joined bytes count, not where they were cut, and an empty update in the middle
  // changes nothing.
  VornChecksum::Sha256Hasher pieces;
  pieces.update("a", 1);
  pieces.update("", 0);
  pieces.update("bc", 2);
  EXPECT_EQ(pieces.hexDigest(), VornChecksum::sha256OfBytes("abc"));
}

TEST(VornChecksumTest, PartialFingerprintOfEmptyFileIsHashOfEightZeroBytes) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("empty", "");
  EXPECT_EQ(VornChecksum::partialFingerprint(file, 4096),
            VornChecksum::sha256OfBytes(std::string(8, '\0')));
}

TEST(VornChecksumTest, PartialFingerprintHashesSizeHeadAndTail) {
  TemporaryFolder folder;
  const std::string head(4096, 'h');
  const std::string tail(4096, 't');
  // The first two files are 13,192 bytes long and differ only in the middle, which the fingerprint
  // doesn't read. The third has the same head and tail but one byte more, so only the size tells
  // it apart.
  const auto first = folder.writeFile("a", head + std::string(5000, 'x') + tail);
  const auto same = folder.writeFile("b", head + std::string(5000, 'y') + tail);
  const auto longer = folder.writeFile("c", head + std::string(5001, 'x') + tail);
  EXPECT_EQ(VornChecksum::partialFingerprint(first), VornChecksum::partialFingerprint(same));
  EXPECT_NE(VornChecksum::partialFingerprint(first), VornChecksum::partialFingerprint(longer));
  EXPECT_NE(VornChecksum::sha256(first), VornChecksum::sha256(same));

  const std::string contents = head + std::string(5000, 'x') + tail;
  std::string expected;
  const int64_t size = static_cast<int64_t>(contents.size());
  // The size goes in with its lowest byte first: 13,192 is 0x3388, giving 88, 33 and six zero
  // bytes.
  for (int index = 0; index < 8; ++index) {
    expected.push_back(static_cast<char>(static_cast<uint64_t>(size) >> (8 * index)));
  }
  expected += contents.substr(0, 4096) + contents.substr(contents.size() - 4096);
  EXPECT_EQ(VornChecksum::partialFingerprint(first), VornChecksum::sha256OfBytes(expected));
}

TEST(VornChecksumTest, SmallFileContributesOnlyItsHead) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("small", "hello");
  // The explicit length keeps the zero bytes, at which the literal would otherwise end.
  std::string expected = std::string("\x05\0\0\0\0\0\0\0", 8) + "hello";
  EXPECT_EQ(VornChecksum::partialFingerprint(file, 4096), VornChecksum::sha256OfBytes(expected));
  // Exactly sampleBytes long: still only the head.
  EXPECT_EQ(VornChecksum::partialFingerprint(file, 5), VornChecksum::sha256OfBytes(expected));
  // Overlapping head and tail.
  expected = std::string("\x05\0\0\0\0\0\0\0", 8) + "hell" + "ello";
  // Five bytes exceed a sample of four, so head and tail are both hashed and the three middle
  // letters count twice.
  EXPECT_EQ(VornChecksum::partialFingerprint(file, 4), VornChecksum::sha256OfBytes(expected));
}

TEST(VornChecksumTest, UnreadablePathsThrow) {
  TemporaryFolder folder;
  EXPECT_THROW(VornChecksum::sha256(folder / "missing"), std::system_error);
  EXPECT_THROW(VornChecksum::partialFingerprint(folder / "missing"), std::system_error);
  EXPECT_THROW(VornChecksum::sha256(folder.path()), std::system_error);  // a folder cannot be read
  // A FIFO would wait for a writer for ever and a device never ends.
  const auto fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(VornChecksum::sha256(fifo), std::system_error);
  EXPECT_THROW(VornChecksum::partialFingerprint(fifo), std::system_error);
  EXPECT_THROW(VornChecksum::sha256("/dev/zero"), std::system_error);
  EXPECT_THROW(VornChecksum::partialFingerprint("/dev/zero"), std::system_error);
}

// A worker that hashed and ends only once the process has begun to exit (a
// pool's thread let go by an exit handler that runs after libcrypto's own
// would) leaves nothing of libcrypto behind: the leak check at exit finds
// every allocation reachable or freed.
struct WorkerOutlivingMain {
  // Guards both flags and the digest handed back to the main thread.
  std::mutex mutex;
  std::condition_variable changed;
  bool hashed = false;
  bool exiting = false;
  // Created by the main thread, joined and deleted by the exit handler. It must be joined first,
  // as destroying a joinable std::thread ends the process.
  std::thread* thread = nullptr;
};
// Initialised before main, so its destructor runs after an exit handler registered later, which
// can still use the mutex.
WorkerOutlivingMain worker;

// Exit handler that releases the waiting worker. The lock is dropped before the join because the
// worker needs the mutex to return from its wait; holding it here would deadlock.
void letTheWorkerEnd() {
  {
    const std::lock_guard lock(worker.mutex);
    worker.exiting = true;
  }
  worker.changed.notify_all();
  worker.thread->join();
  delete worker.thread;
}

[[noreturn]] void hashOnAWorkerThatEndsDuringExit() {
  // Registered before the first digest sets libcrypto up, so it runs after
  // any exit handler libcrypto registers.
  std::atexit(letTheWorkerEnd);
  std::string digest;
  worker.thread = new std::thread([&digest] {
    const std::string computed = VornChecksum::sha256OfBytes("abc");
    std::unique_lock lock(worker.mutex);
    digest = computed;
    worker.hashed = true;
    worker.changed.notify_all();
    // The worker parks here with its hashing done, so its thread-local cleanup happens only after
    // exit has begun.
    worker.changed.wait(lock, [] { return worker.exiting; });
  });
  std::unique_lock lock(worker.mutex);
  worker.changed.wait(lock, [] { return worker.hashed; });
  const bool right = digest == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  // std::exit doesn't unwind this stack, so the lock would stay held and the exit handler would
  // block on the same mutex.
  lock.unlock();
  // The parent process sees only the exit status, so the status carries the result of the digest
  // check.
  std::exit(right ? 0 : 1);
}

TEST(VornChecksumTest, AWorkerThatHashedMayEndWhileTheProcessExits) {
  // In this style the child starts the test binary afresh, so digests computed by earlier tests
  // haven't already set libcrypto up before the exit handler is registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(hashOnAWorkerThatEndsDuringExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn
