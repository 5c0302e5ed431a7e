// The texts of the line that names what a scan could not read: the count in
// both languages, and the list cut to its limit with the rest counted.

#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

namespace Texts = UnreadablePlacesTexts;
using vorn::VornLanguage;

TEST(UnreadablePlacesTextsTest, TheCountReadsRightInBothLanguages) {
  struct Case {
    size_t count;
    VornLanguage language;
    const char* summary;
  };
  const Case cases[] = {
      {1, VornLanguage::en, "1 place could not be read — what it holds is missing from these results."},
      {2, VornLanguage::en, "2 places could not be read — what they hold is missing from these results."},
      {1, VornLanguage::tr, "1 yer okunamadı — içindekiler bu sonuçlarda yok."},
      {12, VornLanguage::tr, "12 yer okunamadı — içindekiler bu sonuçlarda yok."},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Texts::summary(test.count, test.language), test.summary) << test.count;
  }
  EXPECT_EQ(Texts::disclosure(false, VornLanguage::tr), "Göster");
  EXPECT_EQ(Texts::disclosureName(true, VornLanguage::tr), "Okunamayan yerleri gizle");
}

TEST(UnreadablePlacesTextsTest, TheListStopsAtItsLimitAndCountsTheRest) {
  const std::vector<UnreadablePlace> places{
      {"/h/a", "Permission denied"}, {"/h/b\xFF", "Input/output error"}, {"/h/c", "2 entries could not be read"}};
  EXPECT_EQ(Texts::placeList(places, 5, VornLanguage::en),
            "/h/a — Permission denied\n/h/b\xEF\xBF\xBD — Input/output error\n/h/c — 2 entries could not be read");
  EXPECT_EQ(Texts::placeList(places, 1, VornLanguage::en),
            "/h/a — Permission denied\n…and 2 more (the exported report lists them all)");
  EXPECT_EQ(Texts::placeList(places, 2, VornLanguage::tr),
            "/h/a — Permission denied\n/h/b\xEF\xBF\xBD — Input/output error\n"
            "…ve 1 yer daha (dışa aktarılan rapor hepsini listeler)");
  EXPECT_EQ(Texts::placeList({}, 5, VornLanguage::en), "");
}

}  // namespace
}  // namespace sorvik
