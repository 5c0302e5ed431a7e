#include "SorvikApp/Support/PreviewContent.h"

#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <string>

namespace sorvik {
namespace {

using vorn::VornLanguage;

// The kind of a file is named in the interface language, whatever the
// process's locale: a raw CD image reads "ham CD görüntüsü" in Turkish.
// Read from the system's shared MIME database, which has both.
TEST(PreviewContentTest, TheKindOfAFileIsNamedInTheInterfaceLanguage) {
  sorvik::testing::qtApplication();
  if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime/application/x-cd-image.xml"))
          .isEmpty()) {
    GTEST_SKIP() << "no shared MIME database here";
  }
  sorvik::testing::TemporaryFolder folder;
  const std::string image = folder.writeFile("installer.iso", std::string(4096, '\0')).string();
  struct Case {
    VornLanguage language;
    const char* kind;
  };
  const Case cases[] = {{VornLanguage::en, "raw CD image"}, {VornLanguage::tr, "ham CD görüntüsü"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const PreviewContent content = PreviewContent::load(image, c.language);
    EXPECT_EQ(content.kind, PreviewContent::Kind::summary);
    EXPECT_EQ(content.typeName.toStdString(), c.kind);
  }
}

// A type the database names in English alone is named by its family in
// Turkish, never in English; each language takes its own comment, the
// closest code first.
TEST(PreviewContentTest, ATypeWithoutATurkishNameIsNamedByItsFamily) {
  sorvik::testing::qtApplication();
  sorvik::testing::TemporaryFolder data;
  const auto type = [&](const std::string& name, const std::string& comments) {
    data.writeFile("mime/" + name + ".xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" type=\"" +
                       name + "\">\n" + comments + "</mime-type>\n");
  };
  type("image/x-sorvik-sample", "  <comment>Sample picture</comment>\n");
  type("application/x-sorvik-sample", "  <comment>Sample data</comment>\n");
  type("application/x-sorvik-named",
       "  <comment>Named data</comment>\n  <comment xml:lang=\"pt\">Dados</comment>\n"
       "  <comment xml:lang=\"pt_BR\">Dados nomeados</comment>\n  <comment xml:lang=\"tr\">Adlı veri</comment>\n");
  const sorvik::testing::ScopedEnvironment dataHome("XDG_DATA_HOME", data.path().string());
  struct Case {
    const char* type;
    VornLanguage language;
    const char* name;
  };
  const Case cases[] = {
      {"image/x-sorvik-sample", VornLanguage::en, "Sample picture"},
      {"image/x-sorvik-sample", VornLanguage::tr, "Görüntü"},
      {"application/x-sorvik-sample", VornLanguage::tr, "Dosya"},
      {"application/x-sorvik-named", VornLanguage::en, "Named data"},
      {"application/x-sorvik-named", VornLanguage::tr, "Adlı veri"},
      {"application/x-sorvik-named", VornLanguage::ptBR, "Dados nomeados"},
      {"application/x-sorvik-named", VornLanguage::ptPT, "Dados"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::string(c.language.rawValue()));
    EXPECT_EQ(PreviewContent::typeNameIn(QString::fromLatin1(c.type), c.language).toStdString(), c.name);
  }
}

}  // namespace
}  // namespace sorvik
