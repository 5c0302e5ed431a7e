// Every symbol the code names is drawn as that symbol: the symbol set knows
// the name, and what it draws for it (the icon theme's symbol where the
// theme has one of the same meaning, else its own drawing) is a shape, and
// no other name's shape. A name the set does not know draws nothing, and
// two names that draw the same picture have lost their meaning (the theme's
// delete icon for a flame, a folder for a build target).

#include "SorvikApp/ViewModels/CleanModuleTab.h"
#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/Protection/PrivacyTraceItem.h"
#include "SorvikCore/SystemJunk/SystemJunkCategory.h"
#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sorvik {
namespace {

const std::filesystem::path sourceRoot = std::filesystem::path(SORVIK_TESTS_SOURCE_DIR).parent_path();

std::vector<std::string> parts(const std::string& name) {
  std::vector<std::string> split;
  std::stringstream stream(name);
  for (std::string part; std::getline(stream, part, '.');) {
    split.push_back(part);
  }
  return split;
}

// The dotted texts of the sources that name something else than a symbol.
bool namesSomethingElse(const std::string& text) {
  const std::vector<std::string> split = parts(text);
  const std::string& first = split.front();
  const std::string& last = split.back();
  static const std::set<std::string> reverseDomains{"com", "org", "net", "io", "ru", "us", "md", "company", "group"};
  static const std::set<std::string> fileEndings{"json", "jsonl", "ini", "cfg", "sqlite", "txt", "sh",
                                                 "service", "desktop", "d", "cpp", "bat", "exe", "jar"};
  static const std::set<std::string> hostEndings{"app", "ac", "mac"};
  static const std::set<std::string> actionGroups{"app", "edit", "file", "menu", "monitor", "navigate", "window",
                                                  "language"};
  static const std::set<std::string> others{"fuse", "glibc", "llama", "llama3", "libcurl"};
  return reverseDomains.contains(first) || fileEndings.contains(last) || hostEndings.contains(last) ||
         actionGroups.contains(first) || others.contains(first) || std::regex_match(first, std::regex("v[0-9]+"));
}

// The siblings' own symbols, which the suite's records carry to them; no
// view of this application draws them.
bool holdsTheSiblingsSymbols(const std::filesystem::path& file) {
  return file.filename() == "VornSuiteApp.cpp";
}

// Symbol names as the sources write them: every dotted text of lower-case
// words, and every one-word text on a line that speaks of a symbol.
std::set<std::string> namesInTheSources() {
  static const std::regex literal("\"([a-z][a-z0-9]*(\\.[a-z0-9]+)*)\"");
  std::set<std::string> names;
  for (const char* folder : {"SorvikApp", "SorvikCore", "VornKit"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceRoot / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
          holdsTheSiblingsSymbols(entry.path())) {
        continue;
      }
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        const bool speaksOfASymbol = line.find("ymbol") != std::string::npos;
        for (auto match = std::sregex_iterator(line.begin(), line.end(), literal); match != std::sregex_iterator();
             ++match) {
          const std::string text = (*match)[1];
          const bool dotted = text.find('.') != std::string::npos;
          if ((dotted && !namesSomethingElse(text)) || (!dotted && speaksOfASymbol && text.size() > 2)) {
            names.insert(text);
          }
        }
      }
    }
  }
  return names;
}

// The names the engines' tables give the views.
std::set<std::string> namesOfTheTables() {
  std::set<std::string> names;
  for (const DevArtifactKind kind : allDevArtifactKinds()) {
    names.insert(std::string(symbolName(kind)));
  }
  for (const MaintenanceTaskKind kind : allMaintenanceTaskKinds()) {
    names.insert(std::string(symbolName(kind)));
  }
  for (const PrivacyTraceCategory category : allPrivacyTraceCategories()) {
    names.insert(std::string(symbolName(category)));
  }
  for (const SystemJunkCategory category : allSystemJunkCategories()) {
    names.insert(std::string(symbolName(category)));
  }
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    names.insert(std::string(symbolName(tab)));
  }
  return names;
}

// The icon theme the window uses (scripts/install-deps installs it), for
// the length of a test.
class WindowIconTheme {
 public:
  WindowIconTheme()
      : searchPaths_(QIcon::themeSearchPaths()), name_(QIcon::themeName()), fallback_(QIcon::fallbackThemeName()) {
    QIcon::setThemeSearchPaths(searchPaths_ + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
  }
  ~WindowIconTheme() {
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setThemeName(name_);
    QIcon::setFallbackThemeName(fallback_);
  }
  static bool installed() { return std::filesystem::exists("/usr/share/icons/Adwaita/index.theme"); }

 private:
  QStringList searchPaths_;
  QString name_;
  QString fallback_;
};

constexpr int side = 32;

QImage drawnBySet(const std::string& name) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  vorn::VornSymbolIcon::drawFallback(painter, QRectF(0, 0, side, side), name, Qt::white);
  return image;
}

QImage shownInTheWindow(const std::string& name) {
  return vorn::VornSymbolIcon::pixmap(name, side, Qt::white).toImage().convertToFormat(
      QImage::Format_ARGB32_Premultiplied);
}

int coveredPixels(const QImage& image) {
  int covered = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      covered += qAlpha(image.pixel(x, y)) >= 128 ? 1 : 0;
    }
  }
  return covered;
}

// Each name draws a shape, and no two names the same picture.
void expectShapesOfTheirOwn(const std::set<std::string>& names, QImage (*draw)(const std::string&)) {
  std::map<QByteArray, std::string> drawnBy;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const QImage image = draw(name);
    EXPECT_GT(coveredPixels(image), 20) << "draws nothing";
    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    const auto [found, added] = drawnBy.emplace(bytes, name);
    EXPECT_TRUE(added) << "draws the same as " << found->second;
  }
}

class SymbolSetTest : public ::testing::Test {
 protected:
  SymbolSetTest() { testing::qtApplication(); }

  static std::set<std::string> usedNames() {
    std::set<std::string> names = namesInTheSources();
    names.merge(namesOfTheTables());
    return names;
  }
};

TEST_F(SymbolSetTest, EveryNameTheCodeUsesIsInTheSet) {
  const std::set<std::string> used = usedNames();
  // The scan finds what it should: a name of a table, one of a view.
  EXPECT_TRUE(used.contains("flame.fill"));
  EXPECT_TRUE(used.contains("photo.stack.fill"));
  EXPECT_FALSE(used.contains("account.json"));
  for (const std::string& name : used) {
    EXPECT_TRUE(vorn::VornSymbolIcon::contains(name)) << name << " is used but not in the symbol set";
  }
}

TEST_F(SymbolSetTest, EverySymbolIsDrawnByTheSetAsAShapeOfItsOwn) {
  std::set<std::string> names;
  for (const std::string_view name : vorn::VornSymbolIcon::allSymbols()) {
    names.insert(std::string(name));
  }
  expectShapesOfTheirOwn(names, drawnBySet);
}

TEST_F(SymbolSetTest, EverySymbolIsShownInTheWindowAsAShapeOfItsOwn) {
  if (!WindowIconTheme::installed()) {
    GTEST_SKIP() << "the icon theme (adwaita-icon-theme) is not installed";
  }
  const WindowIconTheme theme;
  std::set<std::string> names;
  for (const std::string_view name : vorn::VornSymbolIcon::allSymbols()) {
    names.insert(std::string(name));
  }
  expectShapesOfTheirOwn(names, shownInTheWindow);
}

}  // namespace
}  // namespace sorvik
