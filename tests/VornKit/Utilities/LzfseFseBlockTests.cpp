// FSE blocks: the reference encoder's streams decode to their digests, in
// both header forms; damaged blocks are refused (the suite runs under
// AddressSanitizer and UBSan, so a read out of bounds fails the test too);
// compressed packs load through the localisation store.

#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/LzfseDecoder.h"
#include "VornKit/Utilities/VornChecksum.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <vector>

#ifndef SORVIK_LZFSE_FIXTURES_DIR
#error "SORVIK_LZFSE_FIXTURES_DIR must name the folder of LZFSE reference streams"
#endif

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

const std::filesystem::path fixtureFolder = SORVIK_LZFSE_FIXTURES_DIR;

// On a failed read this adds a non-fatal test failure and returns an empty string, so the caller
// runs on. Code that reads fixed offsets from the result needs its own check first; blocksOf stops
// at once on an empty stream.
std::string readFixture(const std::string& name) {
  std::error_code error;
  auto bytes = readWholeFile(fixtureFolder / name, error);
  if (!bytes) {
    ADD_FAILURE() << "cannot read " << (fixtureFolder / name) << ": " << error.message();
    return {};
  }
  return *bytes;
}

// Starts at the highest byte and shifts down to the lowest, so the bytes 34 12 give 0x1234. The
// index is not checked: offset + width must lie within bytes, and width may be at most 8.
uint64_t readLittleEndian(std::string_view bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t index = width; index-- > 0;) {
    value = value << 8 | static_cast<uint8_t>(bytes[offset + index]);
  }
  return value;
}

// Overwrites bytes in place, so the range must already exist. Bits of value above 8 * width are
// dropped, which lets a negative number cast to uint32_t be stored as its two's complement.
void writeLittleEndian(std::string& bytes, size_t offset, size_t width, uint64_t value) {
  for (size_t index = 0; index < width; ++index) {
    bytes[offset + index] = static_cast<char>(value >> (8 * index));
  }
}

// Grows the string first, because writeLittleEndian only overwrites; the new tail of width bytes
// is then filled.
void appendLittleEndian(std::string& bytes, size_t width, uint64_t value) {
  bytes.resize(bytes.size() + width);
  writeLittleEndian(bytes, bytes.size() - width, width, value);
}

// A bit field of one of the packed header's three 64-bit words (the words
// follow the magic and the raw size).
uint64_t packedField(std::string_view block, int word, int offset, int width) {
  // The shift binds tighter than the &, so the word is moved down first and then masked. Width
  // must stay below 64 for the mask to be defined; the widest field used here is 32 bits.
  return readLittleEndian(block, 8 + 8 * static_cast<size_t>(word), 8) >> offset & ((uint64_t{1} << width) - 1);
}

void setPackedField(std::string& block, int word, int offset, int width, uint64_t value) {
  const size_t at = 8 + 8 * static_cast<size_t>(word);
  // The mask both clears the old field and trims the new value, so a value too large for the field
  // wraps within it and leaves its neighbours alone. Adding one to a 20-bit field of 0xFFFFF
  // stores 0.
  const uint64_t mask = ((uint64_t{1} << width) - 1) << offset;
  writeLittleEndian(block, at, 8, (readLittleEndian(block, at, 8) & ~mask) | (value << offset & mask));
}

constexpr size_t frequencyCount = 20 + 20 + 64 + 256;
// Each start is the sum of the table sizes before it: 20, 20 + 20 = 40, 40 + 64 = 104. Both header
// forms write the four tables in this order, so one index serves for both.
constexpr size_t lFrequencies = 0, mFrequencies = 20, dFrequencies = 40, literalFrequencies = 104;

// The fields of an FSE block as the tests take blocks apart, damage and
// assemble them: the header's fields and the two payloads.
struct FseBlock {
  uint32_t rawSize = 0;
  uint32_t literalCount = 0;
  uint32_t matchCount = 0;
  // Zero or minus the number of unused bits in the payload's last byte, from -7 to 0. The packed
  // header stores it plus 7 in three bits, so -6 becomes 1; the plain header stores the signed
  // number itself. lmdBits works the same way.
  int literalBits = 0;
  int lmdBits = 0;
  std::array<uint32_t, 4> literalStates{};
  uint32_t lState = 0, mState = 0, dState = 0;
  std::array<uint16_t, frequencyCount> frequencies{};  // L, M, D, literal bytes
  bool omitFrequencies = false;                       // a packed header of 32 bytes
  std::string literalPayload;
  std::string lmdPayload;

  // The frequency code of the packed header, low bits first: value, length.
  static std::pair<uint32_t, int> frequencyCode(uint32_t value) {
    if (value < 2) {
      return {value << 1, 2};
    }
    if (value < 4) {
      return {0x1 | (value - 2) << 2, 3};
    }
    if (value < 8) {
      return {0x3 | (value - 4) << 3, 5};
    }
    if (value < 24) {
      return {0x7 | (value - 8) << 4, 8};
    }
    // Ten bits remain for value - 24, so 24 + 1023 = 1047 is the largest value that fits. A larger
    // one would spill into the code that follows it.
    return {0xF | (value - 24) << 4, 14};
  }

  // Sizes are taken from the payloads and the table as they stand, so a changed field or frequency
  // still gives a header whose sizes agree. The other fields are shifted in without masking and
  // must fit: 20 bits for a count, 10 for a state, -7 to 0 for the bit counts.
  std::string packed() const {
    std::string table;
    uint64_t bits = 0;
    int bitCount = 0;
    if (!omitFrequencies) {
      for (const uint16_t frequency : frequencies) {
        const auto [code, length] = frequencyCode(frequency);
        // New codes go above the bits still waiting. At most 7 bits wait here and a code adds at
        // most 14, so the 64-bit buffer cannot overflow.
        bits |= uint64_t{code} << bitCount;
        bitCount += length;
        while (bitCount >= 8) {
          table.push_back(static_cast<char>(bits));
          bits >>= 8;
          bitCount -= 8;
        }
      }
      // The last partial byte is padded with zero bits at its top. With no bits left over no byte
      // is added, since the header size counts each byte of the table.
      if (bitCount > 0) {
        table.push_back(static_cast<char>(bits));
      }
    }
    std::string block = "bvx2";
    appendLittleEndian(block, 4, rawSize);
    appendLittleEndian(block, 8,
                       uint64_t{literalCount} | uint64_t{static_cast<uint32_t>(literalPayload.size())} << 20 |
                           uint64_t{matchCount} << 40 | uint64_t(literalBits + 7) << 60);
    appendLittleEndian(block, 8,
                       uint64_t{literalStates[0]} | uint64_t{literalStates[1]} << 10 |
                           uint64_t{literalStates[2]} << 20 | uint64_t{literalStates[3]} << 30 |
                           uint64_t{static_cast<uint32_t>(lmdPayload.size())} << 40 | uint64_t(lmdBits + 7) << 60);
    // The first field is the size of the whole header, the fixed 32 bytes plus the table. With
    // omitFrequencies set it is exactly 32 and the payloads follow directly.
    appendLittleEndian(block, 8,
                       uint64_t{32 + table.size()} | uint64_t{lState} << 32 | uint64_t{mState} << 42 |
                           uint64_t{dState} << 52);
    return block + table + literalPayload + lmdPayload;
  }

  // The same block with the plain header: 770 bytes of fields, padded to 772.
  std::string plain() const {
    std::string block = "bvx1";
    // The second field repeats the sum of the two payload sizes that come later in the header. It
    // lands at offset 8, where a damage case makes it disagree with them.
    for (const uint64_t field :
         {uint64_t{rawSize}, uint64_t{literalPayload.size() + lmdPayload.size()}, uint64_t{literalCount},
          uint64_t{matchCount}, uint64_t{literalPayload.size()}, uint64_t{lmdPayload.size()}}) {
      appendLittleEndian(block, 4, field);
    }
    // This field lands at offset 28: 4 bytes of magic and six fields of 4 bytes. The damage cases
    // below address it by that number, so the order of the fields must not change.
    appendLittleEndian(block, 4, static_cast<uint32_t>(literalBits));
    for (const uint32_t state : literalStates) {
      appendLittleEndian(block, 2, state);
    }
    appendLittleEndian(block, 4, static_cast<uint32_t>(lmdBits));
    for (const uint32_t state : {lState, mState, dState}) {
      appendLittleEndian(block, 2, state);
    }
    for (const uint16_t frequency : frequencies) {
      appendLittleEndian(block, 2, frequency);
    }
    // The fields end at 4 + 24 + 4 + 8 + 4 + 6 + 720 = 770 bytes; resize fills the two padding
    // bytes with zeros.
    block.resize(772);
    return block + literalPayload + lmdPayload;
  }

  // Reverses packed(). It checks nothing, so the block must hold its complete header and both
  // payloads; damaged blocks are therefore made from the fields of an intact one and never parsed
  // here.
  static FseBlock fromPacked(std::string_view block) {
    FseBlock fields;
    fields.rawSize = static_cast<uint32_t>(readLittleEndian(block, 4, 4));
    fields.literalCount = static_cast<uint32_t>(packedField(block, 0, 0, 20));
    fields.matchCount = static_cast<uint32_t>(packedField(block, 0, 40, 20));
    fields.literalBits = static_cast<int>(packedField(block, 0, 60, 3)) - 7;
    fields.lmdBits = static_cast<int>(packedField(block, 1, 60, 3)) - 7;
    for (int lane = 0; lane < 4; ++lane) {
      fields.literalStates[static_cast<size_t>(lane)] = static_cast<uint32_t>(packedField(block, 1, 10 * lane, 10));
    }
    fields.lState = static_cast<uint32_t>(packedField(block, 2, 32, 10));
    fields.mState = static_cast<uint32_t>(packedField(block, 2, 42, 10));
    fields.dState = static_cast<uint32_t>(packedField(block, 2, 52, 10));
    const size_t headerSize = packedField(block, 2, 0, 32);
    // The codes begin right after the fixed 32 bytes and run on without regard to byte borders,
    // lowest bit first, so the position is counted in bits.
    size_t bitPosition = 8 * 32;
    const auto bitAt = [&](size_t position) { return static_cast<uint8_t>(block[position / 8]) >> (position % 8) & 1; };
    for (auto& frequency : fields.frequencies) {
      // Try every value's code against the next bits; exactly one matches.
      for (uint32_t value = 0; value < 1048; ++value) {
        const auto [code, length] = frequencyCode(value);
        // A code that would run past the header is ruled out before its bits are read. If none
        // fits, the frequency stays 0 and the position does not move.
        bool matches = bitPosition + static_cast<size_t>(length) <= 8 * headerSize;
        for (int bit = 0; matches && bit < length; ++bit) {
          matches = static_cast<uint32_t>(bitAt(bitPosition + static_cast<size_t>(bit))) == (code >> bit & 1);
        }
        if (matches) {
          frequency = static_cast<uint16_t>(value);
          bitPosition += static_cast<size_t>(length);
          break;
        }
      }
    }
    // The two payloads lie back to back after the header, literals first, so the L/M/D payload is
    // found only through the literal payload's size.
    const size_t literalSize = packedField(block, 0, 20, 20), lmdSize = packedField(block, 1, 40, 20);
    fields.literalPayload = std::string(block.substr(headerSize, literalSize));
    fields.lmdPayload = std::string(block.substr(headerSize + literalSize, lmdSize));
    return fields;
  }
};

// The blocks of a well-formed stream, end marker excluded.
std::vector<std::string_view> blocksOf(std::string_view stream) {
  std::vector<std::string_view> blocks;
  size_t at = 0;
  // A stream without an end marker does not loop for ever: at its end substr gives an empty magic,
  // which matches no kind of block and ends in the failure branch.
  while (stream.substr(at, 4) != "bvx$") {
    const std::string_view magic = stream.substr(at, 4);
    size_t size = 0;
    if (magic == "bvx2") {
      // A block's length is its header plus both payloads, read from the three size fields of the
      // packed header.
      size = packedField(stream.substr(at), 2, 0, 32) + packedField(stream.substr(at), 0, 20, 20) +
             packedField(stream.substr(at), 1, 40, 20);
    } else if (magic == "bvx-") {
      // A stored block has 8 bytes of header, the magic and the raw size, and then the bytes
      // themselves.
      size = 8 + readLittleEndian(stream, at + 4, 4);
    } else if (magic == "bvxn") {
      // Here the size of the payload is the third field, at offset 8, after the magic and the raw
      // size; the header is 12 bytes.
      size = 12 + readLittleEndian(stream, at + 8, 4);
    } else {
      ADD_FAILURE() << "unexpected block at " << at;
      return blocks;
    }
    blocks.push_back(stream.substr(at, size));
    at += size;
  }
  return blocks;
}

// Base of the tests that need the reference streams. Without SHA256SUMS they are skipped rather
// than failed, while the hand-built tests, which use no fixture, still run.
class LzfseReferenceStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_regular_file(fixtureFolder / "SHA256SUMS")) {
      GTEST_SKIP() << "no LZFSE reference streams at " << fixtureFolder
                   << ": they lie outside the clone, in shared/fixtures/lzfse of the project's shared folder "
                      "(../shared beside the clone); put a copy there, or configure with "
                      "-DSORVIK_LZFSE_FIXTURES=<their folder> (README, Quick start)";
    }
  }

  // The fixtures' names and digests, from SHA256SUMS.
  static std::vector<std::pair<std::string, std::string>> digests() {
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream lines(readFixture("SHA256SUMS"));
    std::string digest, name;
    // Each entry is a digest followed by a name, split at white space, so a name must not contain
    // any. The digest is that of the decoded bytes, and the compressed stream is the name plus
    // ".lzfse".
    while (lines >> digest >> name) {
      entries.emplace_back(name, digest);
    }
    return entries;
  }
};

TEST_F(LzfseReferenceStreamTest, EveryStreamDecodesToItsDigest) {
  const auto entries = digests();
  // An empty or unread list would let the loop below pass without testing a stream; the lower
  // bound prevents that.
  ASSERT_GE(entries.size(), 9u);
  for (const auto& [name, digest] : entries) {
    const auto decoded = lzfse::decompress(readFixture(name + ".lzfse"));
    ASSERT_TRUE(decoded.has_value()) << name;
    EXPECT_EQ(VornChecksum::sha256OfBytes(*decoded), digest) << name;
  }
}

// The reference encoder writes packed headers only; the plain form carries
// the same fields, so every block rewritten with it decodes alike.
TEST_F(LzfseReferenceStreamTest, PlainHeaderBlocksDecodeLikePackedOnes) {
  for (const std::string name : {"de.json", "mixed-1m.bin", "random-64k.bin"}) {
    const std::string stream = readFixture(name + ".lzfse");
    std::string rewritten;
    size_t fseBlocks = 0;
    for (const std::string_view block : blocksOf(stream)) {
      if (block.starts_with("bvx2")) {
        const FseBlock fields = FseBlock::fromPacked(block);
        // The tests' reading of the packed header loses nothing.
        ASSERT_EQ(fields.packed(), block) << name;
        rewritten += fields.plain();
        ++fseBlocks;
      } else {
        rewritten += block;
      }
    }
    // Without this check a fixture holding no packed block would pass by comparing the stream with
    // an unchanged copy of itself.
    EXPECT_GT(fseBlocks, 0u) << name;
    // blocksOf leaves out the end marker, so it is put back here.
    const auto decoded = lzfse::decompress(rewritten + "bvx$");
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing both complete files.
    EXPECT_TRUE(decoded == readFixture(name)) << name;
  }
}

// A block built by hand with one symbol per table: every state reads no
// state bits, so L, M and D are their symbols' base values plus the extra
// bits in the L/M/D payload, and every literal is `literal`.
FseBlock oneSymbolBlock(char literal, uint32_t literalCount, size_t lSymbol, size_t mSymbol, size_t dSymbol) {
  FseBlock block;
  block.literalCount = literalCount;
  block.matchCount = 1;
  // One symbol owning all of its table's states is what removes the state bits. The tables have
  // 64, 64, 256 and 1024 states, and each sum must match exactly.
  block.frequencies[lFrequencies + lSymbol] = 64;
  block.frequencies[mFrequencies + mSymbol] = 64;
  block.frequencies[dFrequencies + dSymbol] = 256;
  block.frequencies[literalFrequencies + static_cast<uint8_t>(literal)] = 1024;
  return block;
}

struct HandBlock {
  std::string name;
  std::string stream;
};

// "aaa", then 4 bytes from 1 back: "aaaaaaa".
FseBlock sevenAs() {
  // L symbol 3, M symbol 4 and D symbol 1 stand for their own numbers, with no extra bits, so both
  // payloads stay empty. Literals come in fours: four are decoded, three are used and the spare
  // one is accepted. The raw size is 3 + 4 = 7.
  FseBlock block = oneSymbolBlock('a', 4, 3, 4, 1);
  block.rawSize = 7;
  return block;
}

TEST(LzfseFseBlockTest, HandBuiltBlocksDecodeInBothHeaderForms) {
  EXPECT_EQ(lzfse::decompress(sevenAs().packed() + "bvx$"), "aaaaaaa");
  EXPECT_EQ(lzfse::decompress(sevenAs().plain() + "bvx$"), "aaaaaaa");

  // D symbol 8 is 12 plus two extra bits: the L/M/D payload's only byte
  // holds them (six unused bits), here 3: 15 back.
  FseBlock far = oneSymbolBlock('q', 0, 0, 5, 8);
  far.rawSize = 5;
  far.frequencies[literalFrequencies + 'q'] = 0;  // no literals: the table may be empty
  far.lmdPayload = std::string(1, '\x03');
  far.lmdBits = -6;
  const std::string earlier = "0123456789abcdef";
  std::string stream = "bvx-";
  appendLittleEndian(stream, 4, earlier.size());
  EXPECT_EQ(lzfse::decompress(stream + earlier + far.packed() + "bvx$"), earlier + "12345");
}

TEST(LzfseFseBlockTest, HandBuiltDamageIsRefused) {
  // Starts from a fresh sevenAs() for each case. Where a change would upset other sums as well,
  // the case adjusts those too, so that the intended rule is the one broken.
  const auto with = [](std::function<void(FseBlock&)> change) {
    FseBlock block = sevenAs();
    change(block);
    return block.packed() + "bvx$";
  };
  // Patches four bytes of the finished plain header, for values that plain() would not write by
  // itself.
  const auto plainWith = [](size_t offset, uint32_t value) {
    std::string block = sevenAs().plain();
    writeLittleEndian(block, offset, 4, value);
    return block + "bvx$";
  };
  const HandBlock cases[] = {
      // L symbol 2: two literals, then a match 3 back.
      {"DistanceBeforeTheStart", with([](FseBlock& b) {
         b.frequencies[lFrequencies + 3] = 0;
         b.frequencies[lFrequencies + 2] = 64;
         b.frequencies[dFrequencies + 1] = 0;
         b.frequencies[dFrequencies + 3] = 256;
         b.rawSize = 6;
       })},
      {"RepeatedDistanceWithoutOne", with([](FseBlock& b) {
         b.frequencies[dFrequencies + 1] = 0;
         b.frequencies[dFrequencies + 0] = 256;
       })},
      {"MoreLiteralsThanDecoded", with([](FseBlock& b) {
         b.frequencies[lFrequencies + 3] = 0;
         b.frequencies[lFrequencies + 5] = 64;
         b.rawSize = 9;
       })},
      {"MatchPastTheBlock", with([](FseBlock& b) { b.rawSize = 6; })},
      {"OutputShortOfTheBlock", with([](FseBlock& b) { b.rawSize = 8; })},
      {"LiteralsLeftUnused", with([](FseBlock& b) { b.literalCount = 8; })},
      {"LiteralCountNotInFours", with([](FseBlock& b) { b.literalCount = 3; })},
      {"ExtraBitsBeforeTheStreamStart", with([](FseBlock& b) {
         b.frequencies[dFrequencies + 1] = 0;
         b.frequencies[dFrequencies + 8] = 256;
       })},
      {"MoreMatchesThanOutput", with([](FseBlock& b) {
         b.frequencies[lFrequencies + 3] = 0;
         b.frequencies[lFrequencies + 0] = 64;
         b.frequencies[mFrequencies + 4] = 0;
         b.frequencies[mFrequencies + 0] = 64;
         b.literalCount = 0;
         b.matchCount = 1000;
         b.rawSize = 0;
       })},
      {"FirstStateOutsideItsTable", with([](FseBlock& b) { b.dState = 256; })},
      {"PlainPayloadSizeDisagrees", plainWith(8, 1)},
      {"PlainBitCountOutOfRange", plainWith(28, static_cast<uint32_t>(-8))},
      {"PlainHeaderCutShort", sevenAs().plain().substr(0, 700)},
  };
  for (const auto& [name, stream] : cases) {
    EXPECT_EQ(lzfse::decompress(stream), std::nullopt) << name;
  }
}

// The first block of the German pack, on its own, and the plain bytes it
// decodes to.
class DamagedReferenceBlockTest : public LzfseReferenceStreamTest {
 protected:
  void SetUp() override {
    LzfseReferenceStreamTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one must look for it and
    // stop before it reads the fixtures.
    if (IsSkipped()) {
      return;
    }
    const std::string stream = readFixture("de.json.lzfse");
    const auto blocks = blocksOf(stream);
    ASSERT_GE(blocks.size(), 2u);
    // blocks holds views into the local stream, so the block is copied before the stream goes
    // away.
    block_ = std::string(blocks.front());
    ASSERT_TRUE(block_.starts_with("bvx2"));
    headerSize_ = packedField(block_, 2, 0, 32);
    literalSize_ = packedField(block_, 0, 20, 20);
    lmdSize_ = packedField(block_, 1, 40, 20);
    // Shows that the block decodes without the rest of its stream. A refusal in the tests below
    // then comes from the damage and not from taking the block out.
    const auto decoded = lzfse::decompress(block_ + "bvx$");
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(*decoded, readFixture("de.json").substr(0, readLittleEndian(block_, 4, 4)));
  }

  std::string block_;
  size_t headerSize_ = 0, literalSize_ = 0, lmdSize_ = 0;
};

// One named way to spoil a block. It receives the block's bytes as a copy and its parsed fields,
// uses whichever suits it, and returns the complete stream to decode.
struct Damage {
  std::string name;
  std::function<std::string(std::string block, const FseBlock& fields)> apply;
};

TEST_F(DamagedReferenceBlockTest, DamagedBlocksAreRefused) {
  const FseBlock fields = FseBlock::fromPacked(block_);
  // Two cases below depend on this: adding one to literalBits must stay at 0 or less to fit its
  // three bits, and setting the last byte's top bit must touch an unused one.
  ASSERT_LT(fields.literalBits, 0);  // the literal stream's last byte has unused bits
  const size_t literalEnd = headerSize_ + literalSize_;
  // The end marker follows the cut directly, so the stream still ends properly and only the block
  // is too short.
  const auto cut = [](size_t size) {
    return [size](std::string block, const FseBlock&) { return block.substr(0, size) + "bvx$"; };
  };
  const auto field = [](int word, int offset, int width, std::function<uint64_t(uint64_t)> change) {
    // The lambda outlives this call, so it captures by value; a reference to change would dangle.
    return [=](std::string block, const FseBlock&) {
      setPackedField(block, word, offset, width, change(packedField(block, word, offset, width)));
      return block + "bvx$";
    };
  };
  const auto rebuilt = [](std::function<void(FseBlock&)> change) {
    // The fields come in by value, so one case's change does not reach the next. Packing them
    // again updates the header and payload sizes, which leaves only the intended field wrong.
    return [=](std::string, FseBlock fields) {
      change(fields);
      return fields.packed() + "bvx$";
    };
  };
  const auto plusOne = [](uint64_t value) { return value + 1; };
  const auto minusOne = [](uint64_t value) { return value - 1; };
  // The symbol with the largest share of a table's states.
  const auto busiest = [](const FseBlock& fields, size_t first, size_t count) {
    return static_cast<size_t>(std::max_element(fields.frequencies.begin() + static_cast<long>(first),
                                                fields.frequencies.begin() + static_cast<long>(first + count)) -
                               fields.frequencies.begin());
  };
  const Damage damages[] = {
      // Truncated.
      {"CutInsideTheFixedHeader", cut(20)},
      {"CutInsideTheFrequencyTable", cut(60)},
      {"CutAtTheEndOfTheHeader", cut(headerSize_)},
      {"CutInsideTheLiterals", cut(headerSize_ + literalSize_ / 2)},
      {"CutAtTheEndOfTheLiterals", cut(literalEnd)},
      {"CutInsideTheMatches", cut(literalEnd + lmdSize_ / 2)},
      {"CutOneByteShort", cut(block_.size() - 1)},
      {"NoEndOfStream", [](std::string block, const FseBlock&) { return block; }},
      // Sizes that do not fit the block.
      {"HeaderSizeBelowItsFixedPart", field(2, 0, 32, [](uint64_t) { return 31; })},
      {"HeaderSizeOneByteShort", field(2, 0, 32, minusOne)},
      {"HeaderSizeOneByteLong", field(2, 0, 32, plusOne)},
      {"HeaderSizePastTheStream", field(2, 0, 32, [](uint64_t) { return 0xFFFFFFFFu; })},
      {"LiteralPayloadOneByteLonger", field(0, 20, 20, plusOne)},
      {"LiteralPayloadOneByteShorter", field(0, 20, 20, minusOne)},
      {"MatchPayloadOneByteShorter", field(1, 40, 20, minusOne)},
      {"MatchPayloadPastTheStream", field(1, 40, 20, [](uint64_t) { return 0xFFFFF; })},
      {"RawSizeOneByteLarger",
       [](std::string block, const FseBlock&) {
         writeLittleEndian(block, 4, 4, readLittleEndian(block, 4, 4) + 1);
         return block + "bvx$";
       }},
      {"RawSizeOneByteSmaller",
       [](std::string block, const FseBlock&) {
         writeLittleEndian(block, 4, 4, readLittleEndian(block, 4, 4) - 1);
         return block + "bvx$";
       }},
      {"FourLiteralsFewer", field(0, 0, 20, [](uint64_t count) { return count - 4; })},
      {"FourLiteralsMore", field(0, 0, 20, [](uint64_t count) { return count + 4; })},
      {"MoreLiteralsThanABlockHolds", field(0, 0, 20, [](uint64_t) { return 40'004; })},
      {"OneMatchFewer", field(0, 40, 20, minusOne)},
      {"OneMatchMore", field(0, 40, 20, plusOne)},
      // Frequency tables.
      {"LiteralStatesOneShort", rebuilt([&](FseBlock& b) { --b.frequencies[busiest(b, literalFrequencies, 256)]; })},
      {"LiteralStatesOneOver", rebuilt([&](FseBlock& b) { ++b.frequencies[busiest(b, literalFrequencies, 256)]; })},
      {"LengthStatesOneOver", rebuilt([&](FseBlock& b) { ++b.frequencies[busiest(b, mFrequencies, 20)]; })},
      {"DistanceTableEmpty",
       rebuilt([](FseBlock& b) { std::fill_n(b.frequencies.begin() + dFrequencies, 64, uint16_t{0}); })},
      {"OneSymbolOverEveryState",
       rebuilt([](FseBlock& b) {
         std::fill_n(b.frequencies.begin() + lFrequencies, 20, uint16_t{0});
         // The largest number the frequency code can carry, given to a table of 64 states.
         b.frequencies[lFrequencies] = 1047;
       })},
      {"NoFrequencyTable", rebuilt([](FseBlock& b) { b.omitFrequencies = true; })},
      // The streams' end states, where the decoder starts. A first state
      // changed within its table is found when the counts or the final
      // states stop adding up, as here; FSE states resynchronise, though,
      // and the format has no checksum, so some damage of that kind (a
      // flipped payload bit, two frequencies swapped) decodes to wrong
      // bytes. The random damage below covers it for safety only.
      {"LiteralBitsOneOff", rebuilt([](FseBlock& b) { b.literalBits += 1; })},
      {"MatchBitsOneOff", rebuilt([](FseBlock& b) { b.lmdBits = b.lmdBits == 0 ? -1 : b.lmdBits + 1; })},
      {"FirstLiteralStateChanged", rebuilt([](FseBlock& b) { b.literalStates[0] ^= 1; })},
      {"LastLiteralStateChanged", rebuilt([](FseBlock& b) { b.literalStates[3] ^= 0x200; })},
      {"LiteralCountStateChanged", rebuilt([](FseBlock& b) { b.lState ^= 1; })},
      {"MatchLengthStateChanged", rebuilt([](FseBlock& b) { b.mState ^= 0x20; })},
      {"LiteralCountStateOutsideItsTable", rebuilt([](FseBlock& b) { b.lState = 64; })},
      {"UnusedLiteralBitSet", rebuilt([](FseBlock& b) { b.literalPayload.back() |= static_cast<char>(0x80); })},
      {"SlackBeforeTheMatchesNotZero", rebuilt([](FseBlock& b) { b.lmdPayload.front() = 1; })},
  };
  for (const auto& [name, apply] : damages) {
    EXPECT_FALSE(lzfse::decompress(apply(block_, fields)).has_value()) << name;
  }
}

// Random damage to a reference block, mostly in its header and at the ends of
// its two streams, where the decoder starts: any result but a crash, a read
// out of bounds or output beyond the limit will do.
TEST_F(DamagedReferenceBlockTest, RandomDamageNeverCrashes) {
  // The fixed seed makes every run draw the same damage, so a failing round can be repeated. An
  // added or removed draw changes all the rounds after it.
  std::mt19937 random(20260112);
  // The end is excluded and must lie above begin, as an empty range would divide by zero.
  const auto anywhereIn = [&](size_t begin, size_t end) { return begin + random() % (end - begin); };
  const size_t literalEnd = headerSize_ + literalSize_;
  size_t decoded = 0;
  for (int round = 0; round < 1000; ++round) {
    std::string damaged = block_;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int change = 0; change < changes; ++change) {
      size_t at = 0;
      switch (random() % 4) {
        case 0: at = anywhereIn(0, headerSize_); break;
        case 1: at = anywhereIn(literalEnd - 16, literalEnd); break;
        case 2: at = anywhereIn(block_.size() - 16, block_.size()); break;
        default: at = anywhereIn(0, block_.size()); break;
      }
      // One change in three replaces the whole byte, possibly with the same value; the others flip
      // a single bit, so that most fields stay close to valid.
      if (random() % 3 == 0) {
        damaged[at] = static_cast<char>(random());
      } else {
        damaged[at] ^= static_cast<char>(1 << (random() % 8));
      }
    }
    if (random() % 8 == 0) {
      // The new length is below the old one, so this only ever shortens the block, down to nothing
      // at the least.
      damaged.resize(anywhereIn(0, damaged.size()));
    }
    const auto result = lzfse::decompress(damaged + "bvx$");
    ASSERT_TRUE(!result || result->size() <= lzfse::maximumDecodedSize);
    decoded += result ? 1 : 0;
  }
  // Every bit of a small hand-built block, flipped in turn.
  const std::string small = sevenAs().packed();
  for (size_t bit = 0; bit < 8 * small.size(); ++bit) {
    std::string damaged = small;
    damaged[bit / 8] ^= static_cast<char>(1 << (bit % 8));
    const auto result = lzfse::decompress(damaged + "bvx$");
    ASSERT_TRUE(!result || result->size() <= lzfse::maximumDecodedSize);
  }
  SUCCEED() << decoded << " damaged blocks still decoded";
}

// The three large packs are FSE-coded; each loads from its compressed file
// alone (a plain twin that says otherwise stands beside it) and gives the
// catalogue its plain JSON gives.
TEST_F(LzfseReferenceStreamTest, CompressedPacksLoadLikeTheirPlainJson) {
  const std::pair<const char*, VornLanguage> packs[] = {
      {"de", VornLanguage::de}, {"ar", VornLanguage::ar}, {"zh-Hans", VornLanguage::zhHans}};
  for (const auto& [code, language] : packs) {
    const std::string plain = readFixture(std::string(code) + ".json");
    TemporaryFolder compressedFolder, plainFolder;
    compressedFolder.writeFile(std::string(code) + ".json.lzfse", readFixture(std::string(code) + ".json.lzfse"));
    // The twin has a key of its own, so the check on "Twin" below can tell whether this file was
    // read.
    compressedFolder.writeFile(std::string(code) + ".json", R"({"Twin": "the plain twin was read"})");
    plainFolder.writeFile(std::string(code) + ".json", plain);
    // The files are written before the stores are built, so it does not matter when a store reads
    // them. The folders are declared first and are therefore removed after the stores are gone.
    VornLocalizationStore compressedStore({compressedFolder.path()}), plainStore({plainFolder.path()});
    const auto inBoth = [&](std::string_view english) {
      return std::pair(compressedStore.resolve(std::nullopt, english, "", language),
                       plainStore.resolve(std::nullopt, english, "", language));
    };

    const auto pack = nlohmann::json::parse(plain);
    std::vector<std::string> texts;
    for (const auto& [english, translation] : pack.at("strings").items()) {
      texts.push_back(english);
    }
    // Each pattern filled with numbers where its placeholders stand.
    for (const auto& [pattern, translation] : pack.at("templates").items()) {
      std::string text = pattern;
      // Each placeholder gets its own number, so "{0} of {1}" becomes "10 of 11" and swapped
      // arguments would show. Only the first occurrence of each is replaced.
      for (int index = 0; index < 10; ++index) {
        const std::string placeholder = "{" + std::to_string(index) + "}";
        if (const size_t at = text.find(placeholder); at != std::string::npos) {
          text.replace(at, placeholder.size(), std::to_string(10 + index));
        }
      }
      texts.push_back(text);
    }
    size_t differences = 0, translated = 0;
    std::string firstDifference;
    for (const std::string& text : texts) {
      const auto [fromCompressed, fromPlain] = inBoth(text);
      // Counts texts that the plain store really changes. Two stores that both loaded nothing
      // would agree on everything, and the check against texts.size() below catches that.
      translated += fromPlain != text ? 1 : 0;
      // The increment runs only when the results differ, and only the first such text is kept for
      // the message.
      if (fromCompressed != fromPlain && differences++ == 0) {
        firstDifference = text;
      }
    }
    // An unknown text comes back as it is, so getting "Twin" shows that the plain file beside the
    // compressed one was not used.
    EXPECT_EQ(inBoth("Twin").first, "Twin") << code;
    EXPECT_EQ(translated, texts.size()) << code;
    EXPECT_EQ(differences, 0u) << code << ", first: " << firstDifference;
  }
}

}  // namespace
}  // namespace vorn
