#include "VornKit/Utilities/LzfseFseBlock.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vorn::lzfse {
namespace {

// The four coded streams: literal counts (L), match lengths (M), distances
// (D) and literal bytes. Each has an alphabet of symbols and a table of
// states whose size is a power of two.
constexpr size_t lSymbols = 20, mSymbols = 20, dSymbols = 64, literalSymbols = 256;
constexpr size_t frequencyCount = lSymbols + mSymbols + dSymbols + literalSymbols;
constexpr uint32_t lStates = 64, mStates = 64, dStates = 256, literalStates = 1024;

// An encoder never puts more into one block; larger counts are forged, and
// would let a small block cost far more work than its size.
constexpr uint32_t maximumLiterals = 40'000;
constexpr uint32_t maximumMatches = 10'000;

// The plain header is a C structure of 770 bytes padded to a multiple of four.
constexpr size_t plainHeaderSize = 772;
// The packed header's fixed part: magic, raw size and three 64-bit fields.
constexpr size_t packedHeaderFixedSize = 32;

uint16_t readUint16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t readUint32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

uint64_t readUint64(const uint8_t* at) { return readUint32(at) | static_cast<uint64_t>(readUint32(at + 4)) << 32; }

uint32_t bitField(uint64_t word, int offset, int width) {
  return static_cast<uint32_t>(word >> offset & ((uint64_t{1} << width) - 1));
}

struct BlockHeader {
  size_t size = 0;  // bytes, magic included; the payloads follow
  uint32_t rawSize = 0;
  uint32_t literalCount = 0;
  uint32_t literalPayloadSize = 0;
  uint32_t matchCount = 0;
  uint32_t lmdPayloadSize = 0;
  // Each stream's last byte has -bits unused high bits (bits is 0 to -7).
  int32_t literalBits = 0;
  int32_t lmdBits = 0;
  // The decoder's first states: the encoder's last.
  std::array<uint32_t, 4> literalStates{};
  uint32_t lState = 0, mState = 0, dState = 0;
  // Normalised frequencies of the L, M, D and literal symbols, in that order.
  std::array<uint16_t, frequencyCount> frequencies{};

  std::span<const uint16_t> lFrequencies() const { return std::span(frequencies).subspan(0, lSymbols); }
  std::span<const uint16_t> mFrequencies() const { return std::span(frequencies).subspan(lSymbols, mSymbols); }
  std::span<const uint16_t> dFrequencies() const {
    return std::span(frequencies).subspan(lSymbols + mSymbols, dSymbols);
  }
  std::span<const uint16_t> literalFrequencies() const {
    return std::span(frequencies).subspan(lSymbols + mSymbols + dSymbols, literalSymbols);
  }
};

std::optional<BlockHeader> readPlainHeader(std::string_view block) {
  if (block.size() < plainHeaderSize) {
    return std::nullopt;
  }
  const auto* at = reinterpret_cast<const uint8_t*>(block.data());
  BlockHeader header;
  header.size = plainHeaderSize;
  header.rawSize = readUint32(at + 4);
  const uint32_t payloadSize = readUint32(at + 8);
  header.literalCount = readUint32(at + 12);
  header.matchCount = readUint32(at + 16);
  header.literalPayloadSize = readUint32(at + 20);
  header.lmdPayloadSize = readUint32(at + 24);
  header.literalBits = static_cast<int32_t>(readUint32(at + 28));
  for (size_t index = 0; index < 4; ++index) {
    header.literalStates[index] = readUint16(at + 32 + 2 * index);
  }
  header.lmdBits = static_cast<int32_t>(readUint32(at + 40));
  header.lState = readUint16(at + 44);
  header.mState = readUint16(at + 46);
  header.dState = readUint16(at + 48);
  for (size_t index = 0; index < frequencyCount; ++index) {
    header.frequencies[index] = readUint16(at + 50 + 2 * index);
  }
  if (uint64_t{header.literalPayloadSize} + header.lmdPayloadSize != payloadSize) {
    return std::nullopt;
  }
  return header;
}

// One frequency of the packed header's table, in a prefix code read from the
// low bits of `bits`: 0 and 1 in two bits, 2-3 in three, 4-7 in five, 8-23
// in eight and 24-1047 in fourteen. Gives the value and sets `length`.
uint32_t frequencyCode(uint32_t bits, int& length) {
  if ((bits & 0x1) == 0) {
    length = 2;
    return bits >> 1 & 0x1;
  }
  if ((bits & 0x3) == 0x1) {
    length = 3;
    return 2 + (bits >> 2 & 0x1);
  }
  if ((bits & 0x7) == 0x3) {
    length = 5;
    return 4 + (bits >> 3 & 0x3);
  }
  if ((bits & 0xF) == 0x7) {
    length = 8;
    return 8 + (bits >> 4 & 0xF);
  }
  length = 14;
  return 24 + (bits >> 4 & 0x3FF);
}

std::optional<BlockHeader> readPackedHeader(std::string_view block) {
  if (block.size() < packedHeaderFixedSize) {
    return std::nullopt;
  }
  const auto* at = reinterpret_cast<const uint8_t*>(block.data());
  BlockHeader header;
  header.rawSize = readUint32(at + 4);
  const uint64_t first = readUint64(at + 8), second = readUint64(at + 16), third = readUint64(at + 24);
  header.literalCount = bitField(first, 0, 20);
  header.literalPayloadSize = bitField(first, 20, 20);
  header.matchCount = bitField(first, 40, 20);
  header.literalBits = static_cast<int32_t>(bitField(first, 60, 3)) - 7;
  for (size_t index = 0; index < 4; ++index) {
    header.literalStates[index] = bitField(second, static_cast<int>(10 * index), 10);
  }
  header.lmdPayloadSize = bitField(second, 40, 20);
  header.lmdBits = static_cast<int32_t>(bitField(second, 60, 3)) - 7;
  header.size = bitField(third, 0, 32);
  header.lState = bitField(third, 32, 10);
  header.mState = bitField(third, 42, 10);
  header.dState = bitField(third, 52, 10);
  if (header.size < packedHeaderFixedSize || header.size > block.size()) {
    return std::nullopt;
  }
  if (header.size == packedHeaderFixedSize) {
    return header;  // no table: every frequency is zero
  }
  // The frequencies are packed low bits first; the table must end in the
  // header's last byte.
  size_t next = packedHeaderFixedSize;
  uint32_t bits = 0;
  int bitCount = 0;
  for (auto& frequency : header.frequencies) {
    while (next < header.size && bitCount <= 24) {
      bits |= static_cast<uint32_t>(at[next++]) << bitCount;
      bitCount += 8;
    }
    int length = 0;
    frequency = static_cast<uint16_t>(frequencyCode(bits, length));
    if (length > bitCount) {
      return std::nullopt;
    }
    bits >>= length;
    bitCount -= length;
  }
  if (next != header.size || bitCount >= 8) {
    return std::nullopt;
  }
  return header;
}

// Counts that no stream of this block's size can hold, and first states
// outside their tables. Literals come in groups of four (one per
// interleaved state); every literal but the padding of the last group, and
// every match but a last one that only flushes literals, yields output.
bool isPlausible(const BlockHeader& header) {
  const auto bitsInRange = [](int32_t bits) { return bits >= -7 && bits <= 0; };
  if (!bitsInRange(header.literalBits) || !bitsInRange(header.lmdBits)) {
    return false;
  }
  if (header.literalCount > maximumLiterals || header.literalCount % 4 != 0 ||
      header.literalCount > uint64_t{header.rawSize} + 3) {
    return false;
  }
  if (header.matchCount > maximumMatches || header.matchCount > uint64_t{header.rawSize} + 1) {
    return false;
  }
  for (const uint32_t state : header.literalStates) {
    if (state >= literalStates) {
      return false;
    }
  }
  return header.lState < lStates && header.mState < mStates && header.dState < dStates;
}

// The bits of one coded stream, read from its end towards its start: the
// encoder wrote the symbols last to first, starting every state at 0, so the
// decoder meets them first to last and, on an undamaged stream, ends with
// its states back at 0 and only zero bits unread. Bits are taken from the
// high end of what remains, and no read goes below the stream's first byte.
class BackwardBits {
 public:
  // `bits` (0 to -7) is minus the number of unused high bits of the last
  // byte; the encoder leaves them zero.
  bool start(std::string_view bytes, int32_t bits) {
    data_ = reinterpret_cast<const uint8_t*>(bytes.data());
    unread_ = bytes.size();
    if (bits == 0) {
      return true;
    }
    if (unread_ == 0) {
      return false;
    }
    const int unused = -bits;
    const uint8_t last = data_[--unread_];
    if (last >> (8 - unused) != 0) {
      return false;
    }
    accumulator_ = last;
    available_ = 8 - unused;
    return true;
  }

  // Loads whole bytes until at least 56 bits are at hand, or the start of the
  // stream is reached: enough for the widest group of reads (one triple).
  void refill() {
    if (available_ >= 56) {
      return;
    }
    if (unread_ >= 8) {
      const int count = (63 - available_) / 8;
      const uint64_t word = readUint64(data_ + unread_ - 8);
      accumulator_ = accumulator_ << (8 * count) | word >> (64 - 8 * count);
      unread_ -= static_cast<size_t>(count);
      available_ += 8 * count;
      return;
    }
    while (available_ < 56 && unread_ > 0) {
      accumulator_ = accumulator_ << 8 | data_[--unread_];
      available_ += 8;
    }
  }

  // The next `count` bits (at most 32), after a refill; false when the
  // stream has fewer left.
  bool read(int count, uint32_t& value) {
    if (count > available_) {
      return false;
    }
    available_ -= count;
    value = static_cast<uint32_t>(accumulator_ >> available_);
    accumulator_ &= (uint64_t{1} << available_) - 1;
    return true;
  }

  // Whether every bit not yet read is zero: the encoder started at the
  // stream's first byte, after zero bytes of slack at most.
  bool restIsZero() const {
    if (accumulator_ != 0) {
      return false;
    }
    for (size_t index = 0; index < unread_; ++index) {
      if (data_[index] != 0) {
        return false;
      }
    }
    return true;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t unread_ = 0;          // bytes not yet loaded, at the start of the stream
  uint64_t accumulator_ = 0;   // the low `available_` bits are loaded, unread
  int available_ = 0;          // at most 63
};

// Lays out an FSE decoding table: each symbol owns as many consecutive
// states as its frequency, in symbol order. A symbol with f of the N states
// is worth about log2(N / f) bits, so each of its states reads k or k - 1
// bits (k the shift that brings f << k into [N, 2N)) and adds them to a
// base: the first states read k bits, the others k - 1, so that together
// its states reach every next state exactly once. Calls
// `place(state, symbol, bits, base)` for every state; false when the
// frequencies do not add up to the table size.
template <typename Place>
bool layOutStates(std::span<const uint16_t> frequencies, uint32_t states, Place place) {
  uint32_t total = 0;
  for (const uint16_t frequency : frequencies) {
    total += frequency;
  }
  if (total != states) {
    return false;
  }
  const int stateBits = std::countr_zero(states);
  uint32_t state = 0;
  for (size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
    const uint32_t frequency = frequencies[symbol];
    if (frequency == 0) {
      continue;
    }
    const int shift = stateBits - (std::bit_width(frequency) - 1);
    const uint32_t wide = ((2 * states) >> shift) - frequency;
    for (uint32_t index = 0; index < frequency; ++index, ++state) {
      if (index < wide) {
        place(state, symbol, shift, ((frequency + index) << shift) - states);
      } else {
        place(state, symbol, shift - 1, (index - wide) << (shift - 1));
      }
    }
  }
  return true;
}

struct LiteralState {
  uint8_t symbol = 0;
  uint8_t bits = 0;
  uint16_t base = 0;
};

// An L, M or D state: its bits are the next state's bits followed by the
// symbol's extra bits, which are added to the symbol's base value.
struct ValueState {
  uint8_t bits = 0;
  uint8_t extraBits = 0;
  uint16_t base = 0;
  uint32_t valueBase = 0;
};

// The values of the L, M and D symbols: the low symbols stand for
// themselves, the high ones for a base and a number of extra bits; each base
// follows on from the previous symbol's range.
template <size_t count>
struct ValueCode {
  std::array<uint8_t, count> extraBits{};
  std::array<uint32_t, count> base{};
};

template <size_t count>
constexpr ValueCode<count> makeValueCode(std::array<uint8_t, count> extraBits) {
  ValueCode<count> code;
  code.extraBits = extraBits;
  uint32_t next = 0;
  for (size_t symbol = 0; symbol < count; ++symbol) {
    code.base[symbol] = next;
    next += uint32_t{1} << extraBits[symbol];
  }
  return code;
}

constexpr auto lCode = makeValueCode<lSymbols>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8});
constexpr auto mCode = makeValueCode<mSymbols>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11});
// Distances: four symbols for each number of extra bits from 0 to 15.
constexpr auto dCode = makeValueCode<dSymbols>([] {
  std::array<uint8_t, dSymbols> extraBits{};
  for (size_t symbol = 0; symbol < dSymbols; ++symbol) {
    extraBits[symbol] = static_cast<uint8_t>(symbol / 4);
  }
  return extraBits;
}());
static_assert(lCode.base[19] == 60 && mCode.base[19] == 312 && dCode.base[63] == 229'372);

template <size_t count>
bool buildValueTable(std::span<const uint16_t> frequencies, const ValueCode<count>& code,
                     std::span<ValueState> table) {
  return layOutStates(frequencies, static_cast<uint32_t>(table.size()),
                      [&](uint32_t state, size_t symbol, int bits, uint32_t base) {
                        table[state] = {static_cast<uint8_t>(bits + code.extraBits[symbol]), code.extraBits[symbol],
                                        static_cast<uint16_t>(base), code.base[symbol]};
                      });
}

bool readValue(const ValueState* table, uint32_t& state, BackwardBits& bits, uint32_t& value) {
  const ValueState& entry = table[state];
  uint32_t read = 0;
  if (!bits.read(entry.bits, read)) {
    return false;
  }
  state = entry.base + (read >> entry.extraBits);
  value = entry.valueBase + (read & ((uint32_t{1} << entry.extraBits) - 1));
  return true;
}

// The literal bytes, four interleaved states over one stream.
bool decodeLiterals(const BlockHeader& header, std::string_view payload, std::vector<uint8_t>& literals) {
  literals.resize(header.literalCount);
  BackwardBits bits;
  if (!bits.start(payload, header.literalBits)) {
    return false;
  }
  if (header.literalCount > 0) {
    std::array<LiteralState, literalStates> table;
    const bool laidOut = layOutStates(header.literalFrequencies(), literalStates,
                                      [&](uint32_t state, size_t symbol, int bitCount, uint32_t base) {
                                        table[state] = {static_cast<uint8_t>(symbol),
                                                        static_cast<uint8_t>(bitCount),
                                                        static_cast<uint16_t>(base)};
                                      });
    if (!laidOut) {
      return false;
    }
    std::array<uint32_t, 4> states = header.literalStates;
    for (size_t index = 0; index < literals.size(); index += 4) {
      bits.refill();
      for (size_t lane = 0; lane < 4; ++lane) {
        const LiteralState& entry = table[states[lane]];
        uint32_t read = 0;
        if (!bits.read(entry.bits, read)) {
          return false;
        }
        literals[index + lane] = entry.symbol;
        states[lane] = entry.base + read;
      }
    }
    if (states != std::array<uint32_t, 4>{}) {
      return false;
    }
  }
  return bits.restIsZero();
}

// Copies `length` bytes from `distance` back; the source may overlap the
// bytes being written (a run), which then repeat.
void copyMatch(char* output, size_t position, size_t distance, size_t length) {
  char* to = output + position;
  const char* from = to - distance;
  if (distance >= length) {
    std::memcpy(to, from, length);
    return;
  }
  for (size_t index = 0; index < length; ++index) {
    to[index] = from[index];
  }
}

// The (L, M, D) triples, replayed into `output`: L literals, then M bytes
// from D back. A D of zero repeats the previous distance.
bool decodeMatches(const BlockHeader& header, std::string_view payload, const std::vector<uint8_t>& literals,
                   std::string& output) {
  BackwardBits bits;
  if (!bits.start(payload, header.lmdBits)) {
    return false;
  }
  size_t position = output.size();
  const size_t end = position + header.rawSize;
  size_t literal = 0;  // the next literal to copy
  if (header.matchCount > 0) {
    std::array<ValueState, lStates> lTable;
    std::array<ValueState, mStates> mTable;
    std::array<ValueState, dStates> dTable;
    if (!buildValueTable(header.lFrequencies(), lCode, lTable) ||
        !buildValueTable(header.mFrequencies(), mCode, mTable) ||
        !buildValueTable(header.dFrequencies(), dCode, dTable)) {
      return false;
    }
    output.resize(end);
    char* out = output.data();
    uint32_t lState = header.lState, mState = header.mState, dState = header.dState;
    uint32_t distance = 0;  // no previous distance yet
    for (uint32_t match = 0; match < header.matchCount; ++match) {
      bits.refill();
      uint32_t literalCount = 0, length = 0, nextDistance = 0;
      if (!readValue(lTable.data(), lState, bits, literalCount) || !readValue(mTable.data(), mState, bits, length) ||
          !readValue(dTable.data(), dState, bits, nextDistance)) {
        return false;
      }
      if (literalCount > literals.size() - literal || literalCount > end - position) {
        return false;
      }
      if (literalCount > 0) {  // a block without literals may have no buffer to copy from
        std::memcpy(out + position, literals.data() + literal, literalCount);
        position += literalCount;
        literal += literalCount;
      }
      if (nextDistance != 0) {
        distance = nextDistance;
      }
      if (length > 0) {
        // The match may reach into earlier blocks, never before the start.
        if (distance == 0 || distance > position || length > end - position) {
          return false;
        }
        copyMatch(out, position, distance, length);
        position += length;
      }
    }
    if (lState != 0 || mState != 0 || dState != 0) {
      return false;
    }
  }
  // Every literal is used but the padding of the last group of four.
  return position == end && literals.size() - literal < 4 && bits.restIsZero();
}

}  // namespace

std::optional<size_t> decodeFseBlock(std::string_view block, std::string& output, size_t outputLimit) {
  std::optional<BlockHeader> header;
  if (block.starts_with("bvx2")) {
    header = readPackedHeader(block);
  } else if (block.starts_with("bvx1")) {
    header = readPlainHeader(block);
  }
  if (!header || !isPlausible(*header) || output.size() > outputLimit ||
      header->rawSize > outputLimit - output.size()) {
    return std::nullopt;
  }
  const size_t literalStart = header->size;
  const size_t matchStart = literalStart + header->literalPayloadSize;
  const size_t blockEnd = matchStart + header->lmdPayloadSize;
  if (blockEnd > block.size()) {
    return std::nullopt;
  }
  std::vector<uint8_t> literals;
  if (!decodeLiterals(*header, block.substr(literalStart, header->literalPayloadSize), literals) ||
      !decodeMatches(*header, block.substr(matchStart, header->lmdPayloadSize), literals, output)) {
    return std::nullopt;
  }
  return blockEnd;
}

}  // namespace vorn::lzfse
