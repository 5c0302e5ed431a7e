// LZFSE decoding of the reference encoder's streams, in MB/s of output: a
// language pack of FSE blocks (de.json.lzfse, 189 kB) and a mixed megabyte
// (mixed-1m.bin.lzfse). The streams come from the fixture folder beside the
// repository; without it the benchmarks report an error and skip.

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/LzfseDecoder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#ifndef SORVIK_LZFSE_FIXTURES_DIR
#error "SORVIK_LZFSE_FIXTURES_DIR must name the folder of LZFSE reference streams"
#endif

namespace {

void decodeFixture(benchmark::State& state, const char* name) {
  std::error_code error;
  const auto stream = vorn::readWholeFile(std::filesystem::path(SORVIK_LZFSE_FIXTURES_DIR) / name, error);
  if (!stream) {
    state.SkipWithError(("no " + std::string(name) + " in " SORVIK_LZFSE_FIXTURES_DIR).c_str());
    return;
  }
  const auto first = vorn::lzfse::decompress(*stream);
  if (!first) {
    state.SkipWithError(("cannot decode " + std::string(name)).c_str());
    return;
  }
  for (auto _ : state) {
    auto decoded = vorn::lzfse::decompress(*stream);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(first->size()));
}

void BM_LzfseDecodeLanguagePack(benchmark::State& state) { decodeFixture(state, "de.json.lzfse"); }
BENCHMARK(BM_LzfseDecodeLanguagePack)->Unit(benchmark::kMicrosecond);

void BM_LzfseDecodeMixedMegabyte(benchmark::State& state) { decodeFixture(state, "mixed-1m.bin.lzfse"); }
BENCHMARK(BM_LzfseDecodeMixedMegabyte)->Unit(benchmark::kMicrosecond);

}  // namespace
