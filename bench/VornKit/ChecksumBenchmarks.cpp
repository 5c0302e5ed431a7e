// SHA-256 throughput of the kit's checksum over a file in the page cache, with
// the chunk size the duplicate finder uses, and of the partial fingerprint.

#include "VornKit/Utilities/VornChecksum.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <random>
#include <string>

namespace {

// A file of `size` random bytes, created once per size and removed at exit.
const std::filesystem::path& benchmarkFile(int64_t size) {
  static std::map<int64_t, std::filesystem::path> files;
  auto& path = files[size];
  if (path.empty()) {
    std::string pattern = "/tmp/sorvik-bench-sha256-XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    ::close(descriptor);
    path = pattern;
    std::ofstream stream(path, std::ios::binary);
    std::mt19937_64 generator(42);
    std::string block(1 << 20, '\0');
    for (int64_t written = 0; written < size; written += static_cast<int64_t>(block.size())) {
      for (size_t index = 0; index < block.size(); index += 8) {
        const uint64_t value = generator();
        std::memcpy(block.data() + index, &value, 8);
      }
      stream.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(
                                     static_cast<int64_t>(block.size()), size - written)));
    }
    static struct Cleanup {
      ~Cleanup() {
        for (const auto& [fileSize, file] : files) {
          std::filesystem::remove(file);
        }
      }
    } cleanup;
  }
  return path;
}

void BM_Sha256File(benchmark::State& state) {
  const auto& file = benchmarkFile(state.range(0));
  vorn::VornChecksum::sha256(file);  // warm the page cache
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorn::VornChecksum::sha256(file, vorn::VornChecksum::defaultChunkSize));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha256File)->Arg(1 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);

void BM_PartialFingerprint(benchmark::State& state) {
  const auto& file = benchmarkFile(256 << 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorn::VornChecksum::partialFingerprint(file, 4096));
  }
}
BENCHMARK(BM_PartialFingerprint)->Unit(benchmark::kMicrosecond);

}  // namespace
