#include "VornKit/Utilities/SearchText.h"

#include <gtest/gtest.h>

namespace vorn::search {
namespace {

TEST(SearchTextTest, TrimsUnicodeWhiteSpaceAndLineBreaksOnlyAtTheEnds) {
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\u00A0\t img 01 \r\n\u2028"), "img 01");
  EXPECT_EQ(trimmingWhitespaceAndNewlines(" \n "), "");
  EXPECT_EQ(trimmingWhitespaceAndNewlines(""), "");
  // Ill-formed bytes are content, never white space.
  EXPECT_EQ(trimmingWhitespaceAndNewlines(" \xff "), "\xff");
}

TEST(SearchTextTest, LowercasesEveryScriptWithoutTheUsersLocale) {
  EXPECT_EQ(lowercased("IMG_0001.JPG"), "img_0001.jpg");
  EXPECT_EQ(lowercased("ÇAĞRI ÖZEL"), "çağri özel");
  EXPECT_EQ(lowercased("ΣΟΦΊΑ"), "σοφία");
  EXPECT_EQ(lowercased("I"), "i");  // root locale: no dotless ı
}

}  // namespace
}  // namespace vorn::search
