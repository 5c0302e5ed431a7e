// Parsing a long streamed chat answer: 20,000 pieces as server-sent events
// (with the gateway's keep-alive comments) and as Ollama's JSON lines, fed to
// the decoder in 4 KiB reads as the network hands them over. Reported as
// pieces per second.

#include "VornKit/Cloud/VornAI/VornAIChatWire.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// Times the stream decoder on two encodings of the same pieces. Each body is built once as a
// complete string, then a shared loop cuts it into fixed-size reads and feeds them to a fresh
// decoder, which hands its pieces to a counting sink. The throughput figures come from the sink's
// count and the body's size.
constexpr int pieceCount = 20000;
constexpr size_t readSize = 4096;

// Index 22 gives " token22" followed by a comma and a line feed. JSON escapes that line feed, so
// it never splits an event or a JSON line.
std::string pieceText(int index) { return " token" + std::to_string(index % 97) + (index % 11 == 0 ? ",\n" : ""); }

std::string eventBody() {
  std::string body;
  for (int index = 0; index < pieceCount; ++index) {
    // A line starting with a colon is a comment in server-sent events and carries no data; 20,000
    // pieces give 400 of them.
    if (index % 50 == 0) body += ": keep-alive\n\n";
    const nlohmann::json event{
        {"id", "chatcmpl-1"},
        {"object", "chat.completion.chunk"},
        {"choices", nlohmann::json::array({{{"index", 0}, {"delta", {{"content", pieceText(index)}}}}})}};
    body += "data: " + event.dump() + "\n\n";
  }
  return body + "data: [DONE]\n\n";
}

std::string jsonLinesBody() {
  std::string body;
  for (int index = 0; index < pieceCount; ++index) {
    const nlohmann::json line{
        {"model", "llama3.2"}, {"message", {{"role", "assistant"}, {"content", pieceText(index)}}}, {"done", false}};
    // dump() without an indent writes a single line, so the added line feed is the only separator
    // between objects.
    body += line.dump() + "\n";
  }
  return body + "{\"done\":true}\n";
}

struct CountingSink final : vorn::VornAIStreamDecoder::Sink {
  void piece(std::string text) override {
    bytes += text.size();
    ++pieces;
  }
  size_t pieces = 0;
  size_t bytes = 0;
};

// Decoder and sink are new in each iteration, so no parsing state carries over, while the outer
// piece count sums over all iterations to match the total time the rate is divided by.
void decodeInReads(benchmark::State& state, vorn::VornAIStreamDecoder::Dialect dialect, const std::string& body) {
  size_t pieces = 0;
  for (auto _ : state) {
    vorn::VornAIStreamDecoder decoder(dialect, false);
    CountingSink sink;
    // Cuts ignore event and line borders, so a read can end inside a JSON object. substr shortens
    // the last read: 10,000 bytes would arrive as 4096, 4096 and 1808.
    for (size_t start = 0; start < body.size(); start += readSize) {
      if (!decoder.feed(std::string_view(body).substr(start, readSize), sink)) break;
    }
    // Runs even when feed returned false and ended the loop early.
    decoder.finish(sink);
    benchmark::DoNotOptimize(sink.bytes);
    pieces += sink.pieces;
  }
  state.counters["pieces/s"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}

void BM_AIStreamServerSentEvents(benchmark::State& state) {
  static const std::string body = eventBody();
  decodeInReads(state, vorn::VornAIStreamDecoder::Dialect::serverSentEvents, body);
}
BENCHMARK(BM_AIStreamServerSentEvents)->Unit(benchmark::kMillisecond);

void BM_AIStreamJsonLines(benchmark::State& state) {
  static const std::string body = jsonLinesBody();
  decodeInReads(state, vorn::VornAIStreamDecoder::Dialect::jsonLines, body);
}
BENCHMARK(BM_AIStreamJsonLines)->Unit(benchmark::kMillisecond);

}  // namespace
