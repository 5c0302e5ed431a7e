/*
 * Checks text recognition on pages drawn on the spot: text is rendered with Leptonica, encoded as
 * PNG, decoded into a VornImage and handed to VornVisionServices::recognizeText, whose lines,
 * boxes and confidences are compared with what was drawn. Other tests need no page and cover the
 * joining of lines into one text, the mapping of language codes to data names, and the retry
 * order, which is driven by a lambda that fails a set number of times.
 */
#include "VornKit/Vision/TesseractTextRecognizer.h"
#include "VornKit/Vision/VornVisionError.h"
#include "VornKit/Vision/VornVisionServices.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <memory>

namespace vorn {
namespace {

// Black text in Leptonica's built-in bitmap font on a white page, one line
// per entry, handed over as a PNG file would be.
VornImage renderedText(const std::vector<std::string>& lines, int fontSize = 20) {
  // This setting is global to Leptonica and stays in force for the rest of the process.
  setMsgSeverity(L_SEVERITY_NONE);
  L_BMF* font = bmfCreate(nullptr, fontSize);
  const int lineHeight = fontSize * 4;
  // At font size 20 a line takes 80 pixels, so two lines make a page 960 by 220 with baselines at
  // 60 and 140.
  Pix* page = pixCreate(960, lineHeight * static_cast<int>(lines.size()) + 60, 32);
  // Leptonica keeps red in the top byte and alpha in the lowest, so 0xFFFFFF00 is white and the
  // text colour 0x00000000 is black.
  pixSetAllArbitrary(page, 0xFFFFFF00);
  for (size_t index = 0; index < lines.size(); ++index) {
    l_int32 width = 0, overflow = 0;
    pixSetTextline(page, font, lines[index].c_str(), 0x00000000, 30, 60 + lineHeight * static_cast<int>(index),
                   &width, &overflow);
  }
  l_uint8* data = nullptr;
  size_t size = 0;
  pixWriteMemPng(&data, &size, page, 0);
  std::optional<VornImage> image = VornImage::decode(std::string_view(reinterpret_cast<char*>(data), size));
  // The view given to decode points into this buffer, so it is released after decoding and not
  // before.
  lept_free(data);
  pixDestroy(&page);
  bmfDestroy(&font);
  // A failed decode becomes an empty image, which the first test rules out before it reads the
  // page.
  return image.value_or(VornImage());
}

TEST(VornTextRecognitionTest, ReadsTheLinesOfARenderedPage) {
  const VornImage page = renderedText({"Sorvik finds lost space", "Second line 2048 bytes"});
  ASSERT_FALSE(page.isEmpty());
  for (const bool accurate : {true, false}) {
    SCOPED_TRACE(accurate ? "accurate" : "fast");
    const VornOCRResult result = VornVisionServices::recognizeText(page, {"en-US"}, accurate);
    // ASSERT ends the test here, because the indexing below needs both lines to exist.
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.fullText(), "Sorvik finds lost space\nSecond line 2048 bytes");
    const VornOCRLine& first = result.lines[0];
    const VornOCRLine& second = result.lines[1];
    // Lower-left origin: the first line stands higher on the page.
    EXPECT_GT(first.boundingBox.y, second.boundingBox.y);
    for (const VornOCRLine& line : result.lines) {
      EXPECT_GE(line.boundingBox.x, 0.0);
      EXPECT_GE(line.boundingBox.y, 0.0);
      EXPECT_LE(line.boundingBox.x + line.boundingBox.width, 1.0);
      EXPECT_LE(line.boundingBox.y + line.boundingBox.height, 1.0);
      // Boxes are fractions of the page: 0.3 of 960 pixels is 288, which a box around a single
      // short word would not reach.
      EXPECT_GT(line.boundingBox.width, 0.3);
      EXPECT_GT(line.confidence, 0.5f);
      EXPECT_LE(line.confidence, 1.0f);
    }
  }
}

TEST(VornTextRecognitionTest, ReadsWithTurkishData) {
  const VornImage page = renderedText({"Sorvik temizlik raporu", "Dosya sayisi 128"});
  const VornOCRResult result = VornVisionServices::recognizeText(page, {"tr-TR"}, true);
  EXPECT_EQ(result.fullText(), "Sorvik temizlik raporu\nDosya sayisi 128");
}

TEST(VornTextRecognitionTest, BlankImageHasNoLines) {
  const VornOCRResult result = VornVisionServices::recognizeText(VornImage(400, 200, 0xFFFFFFFF), {"en"}, true);
  EXPECT_TRUE(result.lines.empty());
  EXPECT_EQ(result.fullText(), "");
}

TEST(VornTextRecognitionTest, EmptyImageFailsAfterEveryAttempt) {
  try {
    VornVisionServices::recognizeText(VornImage(), {"en"}, true);
    FAIL() << "an empty image cannot be read";
  } catch (const VornVisionError& error) {
    // An exception of another type is not caught here and fails the test by itself.
    EXPECT_EQ(error.code(), 3);
  }
}

TEST(VornTextRecognitionTest, FullTextJoinsLinesWithoutTrailingBreak) {
  VornOCRResult result;
  EXPECT_EQ(result.fullText(), "");
  result.lines = {{"a", {}, 1}, {"b", {}, 1}, {"c", {}, 1}};
  EXPECT_EQ(result.fullText(), "a\nb\nc");
}

TEST(VornTextRecognitionTest, LanguageCodesBecomeInstalledDataNames) {
  // The order of the codes is kept, regions and letter case are ignored, and repeats are dropped:
  // "tr", "en_GB", "tr-CY" gives "tur+eng". With no usable code the result is "eng".
  const struct {
    std::vector<std::string> codes;
    std::string expected;
  } cases[] = {
      {{"en-US", "tr-TR"}, "eng+tur"},
      {{"tr", "en_GB", "tr-CY"}, "tur+eng"},
      {{}, "eng"},
      {{"xx-YY"}, "eng"},
      {{"TR"}, "tur"},
      // Codes whose data is not installed are left out.
      {{"zz", "tr"}, "tur"},
  };
  for (const auto& [codes, expected] : cases) {
    EXPECT_EQ(tesseract::dataLanguages(codes), expected) << ::testing::PrintToString(codes);
  }
}

// The retry order: the asked level, the asked level again on the processor,
// then the fast level on the processor; only the last error surfaces.
TEST(VornTextRecognitionTest, RetriesUntilAnAttemptSucceeds) {
  struct Attempt {
    bool accurate;
    bool processorOnly;
  };
  const auto run = [](bool accurate, int failures, std::vector<Attempt>& attempts) {
    return VornVisionServices::recognizeWithRetries(accurate, [&](bool level, bool processorOnly) {
      attempts.push_back({level, processorOnly});
      // The attempt is recorded before this check, so the size is its number: with failures at 2,
      // attempts 1 and 2 throw and attempt 3 answers.
      if (static_cast<int>(attempts.size()) <= failures) {
        throw std::runtime_error("attempt " + std::to_string(attempts.size()));
      }
      return VornOCRResult{{{"ok", {}, 1}}};
    });
  };
  std::vector<Attempt> attempts;
  EXPECT_EQ(run(true, 1, attempts).fullText(), "ok");
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_TRUE(attempts[1].accurate && attempts[1].processorOnly);
  EXPECT_FALSE(attempts[0].processorOnly);

  attempts.clear();
  EXPECT_EQ(run(true, 2, attempts).fullText(), "ok");
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_FALSE(attempts[2].accurate);
  EXPECT_TRUE(attempts[2].processorOnly);

  attempts.clear();
  try {
    run(true, 3, attempts);
    FAIL() << "three failures must surface";
  } catch (const std::runtime_error& error) {
    // The text carries the attempt number, which proves that the third error came out and not the
    // first.
    EXPECT_STREQ(error.what(), "attempt 3");
  }
}

}  // namespace
}  // namespace vorn
