/*
 * Checks the decoding of LZFSE streams made of stored and LZVN blocks, and of language packs
 * compressed that way. Small builders assemble blocks by hand, and LzvnEncoder with compress()
 * turns longer text into streams, which decompress() must restore exactly. Damaged, forged and
 * random streams must yield no value or at least stay in bounds. The last tests place packs in
 * temporary folders and read them through a localization store.
 */
#include "VornKit/Utilities/LzfseDecoder.h"

#include "VornKit/Localization/VornLocalizationStore.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

void appendUint32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>(value >> shift));
  }
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int value : values) {
    out.push_back(static_cast<char>(value));
  }
  return out;
}

// Opcode 0x06 ends a payload and takes eight bytes with its zeros; a shorter one is refused, as
// ShortEndOpcode checks.
const std::string endOfPayload = bytes({0x06, 0, 0, 0, 0, 0, 0, 0});

std::string storedBlock(std::string_view data) {
  std::string block = "bvx-";
  appendUint32(block, static_cast<uint32_t>(data.size()));
  block.append(data);
  return block;
}

std::string lzvnBlock(size_t rawSize, const std::string& payload) {
  // The header gives the decoded size and then the payload size. A decoded size that differs from
  // the real output makes the stream invalid.
  std::string block = "bvxn";
  appendUint32(block, static_cast<uint32_t>(rawSize));
  appendUint32(block, static_cast<uint32_t>(payload.size()));
  return block + payload;
}

// A small greedy LZVN encoder, so that packs of any content can be built
// here. It uses every opcode kind: literal runs, the three distance forms,
// the previous distance with and without literals, and match-only
// continuations of long matches.
class LzvnEncoder {
 public:
  std::string encode(std::string_view input) {
    input_ = input;
    out_.clear();
    size_t position = 0, pendingLiterals = 0;
    std::unordered_map<uint32_t, size_t> lastSeen;
    while (position < input.size()) {
      size_t bestLength = 0, bestDistance = 0;
      if (position + 3 <= input.size()) {
        // The previous distance is cheapest: try it first.
        if (previous_ != 0 && previous_ <= position) {
          bestLength = matchLength(position - previous_, position);
          bestDistance = previous_;
        }
        const uint32_t key = static_cast<uint8_t>(input[position]) | static_cast<uint8_t>(input[position + 1]) << 8 |
                             static_cast<uint32_t>(static_cast<uint8_t>(input[position + 2])) << 16;
        // A distance must fit the two bytes of the large form, hence below 65536.
        if (const auto found = lastSeen.find(key); found != lastSeen.end() && position - found->second < 65536) {
          const size_t length = matchLength(found->second, position);
          // A new distance costs bytes of its own, so it must win by at least two: against a match
          // of 4 at the previous distance, 5 is passed over and 6 is taken.
          if (length > bestLength + 1) {
            bestLength = length;
            bestDistance = position - found->second;
          }
        }
        lastSeen[key] = position;
      }
      if (bestLength < 3) {
        ++pendingLiterals;
        ++position;
        continue;
      }
      emit(position - pendingLiterals, pendingLiterals, bestLength, bestDistance);
      position += bestLength;
      pendingLiterals = 0;
    }
    flushLiterals(input.size() - pendingLiterals, pendingLiterals);
    out_ += endOfPayload;
    return out_;
  }

 private:
  size_t matchLength(size_t from, size_t at) const {
    size_t length = 0;
    // from lies before at, so one bounds check serves both. The ranges may overlap: in "aaaaa"
    // position 1 matches position 0 for four bytes, which works because a decoder copies byte by
    // byte from its own fresh output.
    while (at + length < input_.size() && input_[from + length] == input_[at + length]) {
      ++length;
    }
    return length;
  }

  void flushLiterals(size_t start, size_t count) {
    while (count > 0) {
      // One byte holds the count less 16, so a run ends at 255 + 16 = 271: 300 literals become
      // runs of 271 and 29.
      const size_t chunk = std::min<size_t>(count, 271);
      if (chunk < 16) {
        out_.push_back(static_cast<char>(0xE0 | chunk));
      } else {
        out_.push_back(static_cast<char>(0xE0));
        out_.push_back(static_cast<char>(chunk - 16));
      }
      out_.append(input_.substr(start, chunk));
      start += chunk;
      count -= chunk;
    }
  }

  // Writes the literals and then the match. The first opcode covers as much of the match as its
  // form allows, and match-only opcodes add the remainder at the same distance.
  void emit(size_t literalStart, size_t literals, size_t length, size_t distance) {
    // Up to three literals ride along with the match opcode.
    const size_t alone = literals > 3 ? literals : 0;
    flushLiterals(literalStart, alone);
    literalStart += alone;
    literals -= alone;
    size_t first = 0;
    // The short forms share the opcode space with the others, which limits
    // their match length by literal count: 0x70-0x7F are undefined, 0xA0-0xBF
    // are the medium form and 0xE0-0xFF the literal and match-only forms.
    const size_t shortMatch = literals == 0 ? 10 : literals == 1 ? 8 : 6;
    if (distance == previous_) {
      // Without literals, the previous-distance form could give 0x06, 0x0E or 0x16, which mean end
      // of payload and no operation.
      if (literals == 0) {
        emitMatchOnly(length);
        return;
      }
      first = std::min<size_t>(length, shortMatch);
      out_.push_back(static_cast<char>(literals << 6 | (first - 3) << 3 | 0x06));
    } else if (distance < 1536 && length <= shortMatch) {
      // Distances from 1536 would put 6 or 7 in the low bits: other forms.
      first = length;
      // Distance 300 (0x12C) with one literal and a match of 5 gives 0x40 | 0x10 | 0x01 = 0x51,
      // then 0x2C.
      out_.push_back(static_cast<char>(literals << 6 | (first - 3) << 3 | distance >> 8));
      out_.push_back(static_cast<char>(distance & 0xFF));
    } else if (distance < 16384) {
      // Five bits hold the length less 3, so 31 + 3 = 34 is the most. The top three go in the
      // first byte and the low two in the second, beside the low six bits of the distance.
      first = std::min<size_t>(length, 34);
      const size_t m = first - 3;
      out_.push_back(static_cast<char>(0xA0 | literals << 3 | m >> 2));
      out_.push_back(static_cast<char>((distance & 0x3F) << 2 | (m & 0x03)));
      out_.push_back(static_cast<char>(distance >> 6));
    } else {
      first = std::min<size_t>(length, shortMatch);
      out_.push_back(static_cast<char>(literals << 6 | (first - 3) << 3 | 0x07));
      out_.push_back(static_cast<char>(distance & 0xFF));
      out_.push_back(static_cast<char>(distance >> 8));
    }
    out_.append(input_.substr(literalStart, literals));
    previous_ = distance;
    emitMatchOnly(length - first);
  }

  void emitMatchOnly(size_t length) {
    while (length > 0) {
      const size_t chunk = std::min<size_t>(length, 271);
      if (chunk < 16) {
        out_.push_back(static_cast<char>(0xF0 | chunk));
      } else {
        out_.push_back(static_cast<char>(0xF0));
        out_.push_back(static_cast<char>(chunk - 16));
      }
      length -= chunk;
    }
  }

  std::string_view input_;
  std::string out_;
  size_t previous_ = 0;
};

// A stream of blocks: the first `storedPrefix` bytes stored, the rest in
// LZVN blocks of at most `blockSize` bytes.
std::string compress(std::string_view data, size_t storedPrefix, size_t blockSize = 4096) {
  std::string stream = storedBlock(data.substr(0, storedPrefix));
  for (size_t start = storedPrefix; start < data.size(); start += blockSize) {
    const std::string_view part = data.substr(start, blockSize);
    // A new encoder starts without a previous distance, which encode() itself does not reset, and
    // searches this part alone, so its matches do not reach into earlier blocks.
    stream += lzvnBlock(part.size(), LzvnEncoder().encode(part));
  }
  return stream + "bvx$";
}

std::string sampleText(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  const std::vector<std::string> words{"disk", "space", "Önbellek", "cache", " ", "\n", "temizle", "{0}", "\"", ","};
  std::string text;
  while (text.size() < size) {
    text += words[random() % words.size()];
    if (random() % 7 == 0) {
      text.push_back(static_cast<char>(random() % 256));
    }
  }
  text.resize(size);
  return text;
}

struct HandStream {
  std::string name;
  std::string payload;
  std::string expected;
};

class LzvnOpcodeTest : public ::testing::TestWithParam<HandStream> {};

// Streams assembled by hand, one opcode form each.
TEST_P(LzvnOpcodeTest, DecodesHandAssembledPayload) {
  const auto& [name, payload, expected] = GetParam();
  EXPECT_EQ(lzfse::decompress(lzvnBlock(expected.size(), payload + endOfPayload) + "bvx$"), expected);
}

// LargeMatchOnly adds up as 1 literal, 3 bytes matched at distance 1 and 0 + 16 more, 20 in all.
// NoOperations has 0x0E and 0x16 around a literal, which add nothing.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, LzvnOpcodeTest,
    ::testing::Values(
        HandStream{"SmallLiteralRun", bytes({0xE3, 'a', 'b', 'c'}), "abc"},
        HandStream{"LargeLiteralRun", bytes({0xE0, 0x01}) + std::string(17, 'x'), std::string(17, 'x')},
        // LL=00 MMM=000 (M 3) DDD=000, D low byte 3: repeat "abc".
        HandStream{"SmallDistance", bytes({0xE3, 'a', 'b', 'c', 0x00, 0x03}), "abcabc"},
        // One literal with the opcode, then an overlapping match: D 2, M 5.
        HandStream{"MediumDistanceOverlapping", bytes({0xE2, 'a', 'b', 0xA8, 0x0A, 0x00, 'c'}), "abcbcbcb"},
        // LLMMM111: M 4, D 3 as a 16-bit little-endian number.
        HandStream{"LargeDistance", bytes({0xE3, 'x', 'y', 'z', 0x0F, 0x03, 0x00}), "xyzxyzx"},
        // 01 000 110: one literal, then M 3 at the previous distance (2).
        HandStream{"PreviousDistance", bytes({0xE2, 'a', 'b', 0x00, 0x02, 0x46, '!'}), "ababa!a!a"},
        HandStream{"SmallMatchOnly", bytes({0xE2, 'a', 'b', 0x00, 0x02, 0xF2}), "abababa"},
        HandStream{"LargeMatchOnly", bytes({0xE1, 'z', 0x00, 0x01, 0xF0, 0x00}), std::string(20, 'z')},
        HandStream{"NoOperations", bytes({0x0E, 0xE1, 'q', 0x16}), "q"}),
    [](const ::testing::TestParamInfo<HandStream>& info) { return info.param.name; });

TEST(LzfseDecoderTest, StoredAndLzvnBlocksRoundTrip) {
  for (const size_t size : {0, 1, 100, 5000, 70'000}) {
    const std::string text = sampleText(size, static_cast<uint32_t>(size));
    // Zero leaves an empty stored block in front; a third makes the stream change from stored to
    // LZVN blocks partway through the text.
    for (const size_t storedPrefix : {size_t{0}, size / 3}) {
      // Compared as a flag: a failure would otherwise print kilobytes.
      EXPECT_TRUE(lzfse::decompress(compress(text, storedPrefix)) == text) << size << " " << storedPrefix;
    }
  }
  // Long runs and far matches exercise the large and medium distance forms.
  std::string far = sampleText(30'000, 7);
  // The first piece repeats text 29,900 bytes back and the last one text 14,000 bytes back, on
  // either side of the 16,384 where the large form begins.
  far += far.substr(100, 3000) + std::string(1000, 'r') + far.substr(20'000, 50);
  EXPECT_TRUE(lzfse::decompress(compress(far, 0, 65'536)) == far);
  // Literals alone would make the stream longer than its text, so this shows that matches were
  // found.
  EXPECT_LT(compress(far, 0, 65'536).size(), far.size());
}

TEST(LzfseDecoderTest, DamagedStreamsAreRefused) {
  const std::string good = lzvnBlock(6, bytes({0xE3, 'a', 'b', 'c', 0x00, 0x03}) + endOfPayload) + "bvx$";
  // Proves the hand-built stream valid first; otherwise the refusals below could come from a fault
  // in the builders.
  ASSERT_EQ(lzfse::decompress(good), "abcabc");
  const struct {
    const char* name;
    std::string stream;
  } cases[] = {
      {"Empty", ""},
      {"NoEndOfStream", storedBlock("abc")},
      {"StoredBlockShorterThanItsSize", storedBlock("abc").substr(0, 10) + "bvx$"},
      {"UnknownMagic", "bvxZ" + std::string(8, '\0') + "bvx$"},
      {"FseHeaderOfSizeZero", "bvx2" + std::string(60, '\0') + "bvx$"},
      {"FsePlainHeaderCutShort", "bvx1" + std::string(60, '\0') + "bvx$"},
      {"DistanceBeforeTheStart", lzvnBlock(4, bytes({0xE1, 'a', 0x00, 0x02}) + endOfPayload) + "bvx$"},
      {"ZeroDistance", lzvnBlock(4, bytes({0xE1, 'a', 0x00, 0x00}) + endOfPayload) + "bvx$"},
      {"PreviousDistanceWithoutOne", lzvnBlock(4, bytes({0xE1, 'a', 0xF3}) + endOfPayload) + "bvx$"},
      {"UndefinedOpcode", lzvnBlock(1, bytes({0xE1, 'a', 0x1E}) + endOfPayload) + "bvx$"},
      {"UndefinedHighOpcode", lzvnBlock(1, bytes({0xE1, 'a', 0x70}) + endOfPayload) + "bvx$"},
      {"MoreOutputThanDeclared", lzvnBlock(2, bytes({0xE3, 'a', 'b', 'c'}) + endOfPayload) + "bvx$"},
      {"LessOutputThanDeclared", lzvnBlock(9, bytes({0xE3, 'a', 'b', 'c'}) + endOfPayload) + "bvx$"},
      {"ShortEndOpcode", lzvnBlock(3, bytes({0xE3, 'a', 'b', 'c', 0x06, 0})) + "bvx$"},
      {"PayloadPastTheInput", "bvxn" + bytes({3, 0, 0, 0, 100, 0, 0, 0, 0xE3, 'a'})},
  };
  for (const auto& [name, stream] : cases) {
    // One example: the stored block cut to 10 bytes has two of its three data bytes, so the third
    // would be the b of the end mark, and the vx$ left over is no block.
    EXPECT_EQ(lzfse::decompress(stream), std::nullopt) << name;
  }
}

TEST(LzfseDecoderTest, MatchesMayReachIntoEarlierBlocks) {
  // The match opens its block, so its distance of 3 can only reach the stored abc.
  EXPECT_EQ(lzfse::decompress(storedBlock("abc") + lzvnBlock(3, bytes({0x00, 0x03}) + endOfPayload) + "bvx$"),
            "abcabc");
}

TEST(LzfseDecoderTest, ForgedSizesDoNotAllocateBeyondTheLimit) {
  std::string stream = "bvxn";
  // Declares 4,294,967,295 bytes, while the payload holds one literal and a match-only opcode for
  // 255 + 16 = 271.
  appendUint32(stream, 0xFFFFFFFFu);
  appendUint32(stream, 4);
  stream += bytes({0xE1, 'a', 0xF0, 0xFF}) + "bvx$";
  EXPECT_EQ(lzfse::decompress(stream), std::nullopt);
}

// Random, truncated and bit-flipped input must be refused or decoded, never
// read out of bounds (the suite runs under AddressSanitizer).
TEST(LzfseDecoderTest, FuzzedInputNeverCrashes) {
  std::mt19937 random(20261212);
  const std::string text = sampleText(3000, 99);
  const std::string good = compress(text, 200, 1000);
  // Stops one short of the full size: each shorter piece lacks at least part of the end mark.
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(lzfse::decompress(std::string_view(good).substr(0, length)), std::nullopt) << length;
  }
  size_t decoded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = good;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int flip = 0; flip < flips; ++flip) {
      damaged[random() % damaged.size()] ^= static_cast<char>(1 << (random() % 8));
    }
    // Counted, not checked: a flipped bit in a literal leaves a valid stream with other text, and
    // two flips of the same bit cancel out.
    decoded += lzfse::decompress(damaged).has_value() ? 1 : 0;
  }
  for (int round = 0; round < 2000; ++round) {
    // A known magic gets the noise past the block type check and into the size and payload
    // handling.
    std::string noise = round % 2 == 0 ? "bvxn" : "bvx-";
    const size_t size = random() % 300;
    for (size_t index = 0; index < size; ++index) {
      noise.push_back(static_cast<char>(random()));
    }
    (void)lzfse::decompress(noise);
  }
  SUCCEED() << decoded << " damaged streams still decoded";
}

class CompressedPackTest : public ::testing::Test {
 protected:
  TemporaryFolder compressed_;
  TemporaryFolder plain_;
  // Declared after the folders, whose paths the stores take; members are destroyed in reverse
  // order, so the stores go before the folders.
  VornLocalizationStore compressedStore_{{compressed_.path()}};
  VornLocalizationStore plainStore_{{plain_.path()}};

  static std::string de(VornLocalizationStore& store, std::string_view english) {
    return store.resolve(std::nullopt, english, "", VornLanguage::de);
  }
};

TEST_F(CompressedPackTest, CompressedPackReadsLikeItsJsonTwin) {
  std::string pack = R"({"code": "de", "strings": {"Hello": "Hallo", "Caches": "Zwischenspeicher")";
  for (int index = 0; index < 300; ++index) {
    pack += ", \"Item " + std::to_string(index) + "\": \"Eintrag " + std::to_string(index) + "\"";
  }
  pack += R"(}, "templates": {"Deleted {0} files": "{0} Dateien gelöscht"}})";
  compressed_.writeFile("de.json.lzfse", compress(pack, 64, 2048));
  plain_.writeFile("de.json", pack);
  for (const std::string english : {"Hello", "Caches", "Item 0", "Item 299", "Deleted 12 files", "Missing"}) {
    EXPECT_EQ(de(compressedStore_, english), de(plainStore_, english)) << english;
  }
  // Equal answers alone would also come from two stores that loaded nothing; the German text rules
  // that out.
  EXPECT_EQ(de(compressedStore_, "Item 123"), "Eintrag 123");
  EXPECT_EQ(de(compressedStore_, "Deleted 12 files"), "12 Dateien gelöscht");
}

TEST_F(CompressedPackTest, DamagedCompressedPackFallsBackToJson) {
  const std::string pack = R"({"strings": {"Hello": "Hallo aus dem Archiv"}})";
  std::string damaged = compress(pack, 0);
  // Takes off the end mark and the last two bytes of the payload's end opcode.
  damaged.resize(damaged.size() - 6);
  compressed_.writeFile("de.json.lzfse", damaged);
  // The two packs differ in their text, so the answer shows which file was read.
  compressed_.writeFile("de.json", R"({"Hello": "Hallo"})");
  EXPECT_EQ(de(compressedStore_, "Hello"), "Hallo");

  compressed_.writeFile("de.json.lzfse", compress(pack, 0));
  // Both files are whole from here on, and the compressed one is preferred.
  compressedStore_.reloadCatalogs();
  EXPECT_EQ(de(compressedStore_, "Hello"), "Hallo aus dem Archiv");
}

TEST_F(CompressedPackTest, CustomCompressedPackIsLoaded) {
  const auto file = compressed_.writeFile("custom.json.LZFSE", compress(R"({"Hello": "Howdy"})", 3));
  compressedStore_.loadJSONPack(file);
  // The custom pack's text wins over the one passed in by the caller.
  EXPECT_EQ(compressedStore_.resolve(std::nullopt, "Hello", "Merhaba", VornLanguage::tr), "Howdy");
}

}  // namespace
}  // namespace vorn
