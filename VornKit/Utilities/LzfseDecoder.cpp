#include "VornKit/Utilities/LzfseDecoder.h"

#include "VornKit/Utilities/LzfseFseBlock.h"

#include <algorithm>
#include <cstdint>

namespace vorn::lzfse {
namespace {

constexpr uint32_t magic(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

constexpr uint32_t endOfStreamMagic = magic("bvx$");
constexpr uint32_t storedMagic = magic("bvx-");
constexpr uint32_t lzvnMagic = magic("bvxn");
constexpr uint32_t fseMagic = magic("bvx2");
constexpr uint32_t fsePlainHeaderMagic = magic("bvx1");

// A bounds-checked little-endian reader over the compressed bytes.
class Input {
 public:
  explicit Input(std::string_view bytes) : bytes_(bytes) {}

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  bool readUint32(uint32_t& value) {
    if (remaining() < 4) {
      return false;
    }
    value = 0;
    for (int index = 3; index >= 0; --index) {
      value = value << 8 | static_cast<uint8_t>(bytes_[position_ + index]);
    }
    position_ += 4;
    return true;
  }
  // The next `count` bytes, consumed; nothing when fewer remain.
  std::optional<std::string_view> take(size_t count) {
    if (remaining() < count) {
      return std::nullopt;
    }
    const std::string_view part = bytes_.substr(position_, count);
    position_ += count;
    return part;
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

// Decodes one LZVN payload, appending exactly `expected` bytes to `output`.
// LZVN is a byte-oriented LZ77: each opcode gives a literal count L (the
// literal bytes follow the opcode), a match length M and a distance D back
// into the output, where D may be "the previous distance":
//   LLMMMDDD DDDDDDDD                   small distance  L 0-3, M 3-10, D < 2^11
//   101LLMMM DDDDDDMM DDDDDDDD          medium distance L 0-3, M 3-34, D < 2^14
//   LLMMM111 DDDDDDDD DDDDDDDD          large distance  L 0-3, M 3-10, D < 2^16 (LE)
//   LLMMM110                            previous distance
//   1110LLLL / 11100000 LLLLLLLL        literals only   L 1-15 / L + 16
//   1111MMMM / 11110000 MMMMMMMM        match only, previous distance, M 1-15 / M + 16
//   00000110 + 7 bytes                  end of stream
//   00001110, 00010110                  no operation
// Every other opcode (x11x110 below 0x40 except those, and 0111xxxx) is
// invalid.
bool decodeLzvn(std::string_view payload, size_t expected, std::string& output) {
  const size_t limit = output.size() + expected;
  const auto* bytes = reinterpret_cast<const uint8_t*>(payload.data());
  const size_t size = payload.size();
  size_t position = 0;
  size_t distance = 0;  // no previous distance yet

  while (true) {
    if (position >= size) {
      return false;  // ran out before the end-of-stream opcode
    }
    const uint8_t opcode = bytes[position];
    const auto byteAt = [&](size_t offset) { return bytes[position + offset]; };
    size_t literals = 0, match = 0, length = 1;
    bool newDistance = false;
    size_t nextDistance = 0;

    if (opcode == 0x06) {
      if (size - position < 8) {
        return false;
      }
      return output.size() == limit;
    }
    if (opcode == 0x0E || opcode == 0x16) {
      ++position;
      continue;
    }
    if (opcode >= 0xF0) {  // match only
      if (opcode == 0xF0) {
        length = 2;
        if (size - position < length) {
          return false;
        }
        match = byteAt(1) + 16u;
      } else {
        match = opcode & 0x0F;
      }
    } else if (opcode >= 0xE0) {  // literals only
      if (opcode == 0xE0) {
        length = 2;
        if (size - position < length) {
          return false;
        }
        literals = byteAt(1) + 16u;
      } else {
        literals = opcode & 0x0F;
      }
    } else if (opcode >= 0xA0 && opcode < 0xC0) {  // medium distance
      length = 3;
      if (size - position < length) {
        return false;
      }
      literals = (opcode >> 3) & 0x03;
      match = ((static_cast<size_t>(opcode & 0x07) << 2) | (byteAt(1) & 0x03)) + 3;
      nextDistance = (static_cast<size_t>(byteAt(2)) << 6) | (byteAt(1) >> 2);
      newDistance = true;
    } else if ((opcode >= 0x70 && opcode < 0x80) || (opcode < 0x40 && (opcode & 0x07) == 0x06)) {
      return false;  // undefined opcode
    } else {  // small, large or previous distance
      literals = opcode >> 6;
      match = ((opcode >> 3) & 0x07) + 3;
      if ((opcode & 0x07) == 0x07) {
        length = 3;
        if (size - position < length) {
          return false;
        }
        nextDistance = byteAt(1) | static_cast<size_t>(byteAt(2)) << 8;
        newDistance = true;
      } else if ((opcode & 0x07) != 0x06) {
        length = 2;
        if (size - position < length) {
          return false;
        }
        nextDistance = (static_cast<size_t>(opcode & 0x07) << 8) | byteAt(1);
        newDistance = true;
      }
    }

    position += length;
    if (literals > 0) {
      if (size - position < literals || limit - output.size() < literals) {
        return false;
      }
      output.append(payload.substr(position, literals));
      position += literals;
    }
    if (newDistance) {
      distance = nextDistance;
    }
    if (match > 0) {
      // The match starts `distance` bytes back from here, possibly in an
      // earlier block, and may overlap the bytes it writes (a run).
      if (distance == 0 || distance > output.size() || limit - output.size() < match) {
        return false;
      }
      size_t from = output.size() - distance;
      for (size_t copied = 0; copied < match; ++copied) {
        output.push_back(output[from++]);
      }
    }
  }
}

}  // namespace

std::optional<std::string> decompress(std::string_view compressed) {
  Input input(compressed);
  std::string output;
  while (true) {
    const size_t blockStart = input.position();
    uint32_t blockMagic = 0;
    if (!input.readUint32(blockMagic)) {
      return std::nullopt;  // no end-of-stream block
    }
    if (blockMagic == endOfStreamMagic) {
      return output;
    }
    uint32_t rawSize = 0;
    if (!input.readUint32(rawSize) || rawSize > maximumDecodedSize - output.size()) {
      return std::nullopt;
    }
    if (blockMagic == storedMagic) {
      const auto bytes = input.take(rawSize);
      if (!bytes) {
        return std::nullopt;
      }
      output.append(*bytes);
    } else if (blockMagic == lzvnMagic) {
      uint32_t payloadSize = 0;
      if (!input.readUint32(payloadSize)) {
        return std::nullopt;
      }
      const auto payload = input.take(payloadSize);
      if (!payload) {
        return std::nullopt;
      }
      // LZVN expands at most about 135-fold (a two-byte opcode copies 271
      // bytes), so the reservation cannot be forged far beyond the input.
      output.reserve(output.size() + std::min<size_t>(rawSize, payload->size() * 136));
      if (!decodeLzvn(*payload, rawSize, output)) {
        return std::nullopt;
      }
    } else if (blockMagic == fseMagic || blockMagic == fsePlainHeaderMagic) {
      const auto blockSize = decodeFseBlock(compressed.substr(blockStart), output, maximumDecodedSize);
      if (!blockSize || !input.take(*blockSize - (input.position() - blockStart))) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;  // an unknown block kind
    }
  }
}

}  // namespace vorn::lzfse
