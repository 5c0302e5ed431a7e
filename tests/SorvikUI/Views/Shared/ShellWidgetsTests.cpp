#include "SorvikApp/Views/Shared/ShellWidgets.h"

#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/VornFonts.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <string>

namespace sorvik {
namespace {

const QString longText = QStringLiteral(
    "Overwrites file contents with zeros, DoD 5220.22-M patterns or random bytes, clears immutable locks and "
    "unlinks the files; a copy-on-write file system or a solid-state disk may keep older blocks elsewhere.");

// A wrapped label in a centred state: every line it wraps into is shown
// (its height is at least what its width needs) and it stays centred.
void expectWholeAndCentred(const QWidget& window, const QLabel& label) {
  ASSERT_TRUE(label.isVisible());
  EXPECT_GE(label.height(), label.heightForWidth(label.width()))
      << "a wrapped line is cut off: " << label.width() << " x " << label.height();
  const QPoint left = label.mapTo(&window, QPoint(0, 0));
  const int right = window.width() - (left.x() + label.width());
  EXPECT_NEAR(left.x(), right, 40) << "not centred";
}

TEST(ShellWidgetsTest, WrappedLabelsInACentredColumnShowEveryLine) {
  testing::qtApplication();
  struct Case {
    const char* name;
    int maximumWidth;  // 0: none
    std::function<QLabel*(QWidget&)> build;
  };
  const auto label = [](int maximumWidth) {
    auto* made = shellWidgets::fontLabel(vorn::VornFonts::system(13, QFont::Normal), Qt::white);
    made->setText(longText);
    made->setAlignment(Qt::AlignCenter);
    made->setWordWrap(true);
    if (maximumWidth > 0) {
      made->setMaximumWidth(maximumWidth);
    }
    return made;
  };
  const Case cases[] = {
      {"a label with a width limit", 480,
       [&](QWidget& window) {
         auto* column = new QVBoxLayout(&window);
         column->addStretch(1);
         QLabel* made = label(480);
         shellWidgets::addCentredLabel(*column, made);
         column->addStretch(1);
         return made;
       }},
      {"a title without one", 0,
       [&](QWidget& window) {
         auto* column = new QVBoxLayout(&window);
         column->addStretch(1);
         QLabel* made = label(0);
         shellWidgets::addCentredLabel(*column, made);
         column->addStretch(1);
         return made;
       }},
      {"the state card's explanation", 540,
       [&](QWidget& window) {
         auto* column = new QVBoxLayout(&window);
         const shellWidgets::StateCard card =
             shellWidgets::stateCard(new QLabel("*"), true, nullptr, vorn::VornFonts::system(20, QFont::DemiBold));
         card.title->setText(longText);
         card.text->setText(longText);
         column->addWidget(card.card);
         return card.text;
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const int width : {420, 700, 1000}) {
      SCOPED_TRACE(width);
      QWidget window;
      QLabel* made = row.build(window);
      window.resize(width, 600);
      window.show();
      QCoreApplication::processEvents();
      expectWholeAndCentred(window, *made);
    }
  }
}

// A text shortened at its end keeps its first words whole: the ellipsis
// never stands within a word, nor after a space or a separator; a first
// word wider than the room is cut within, as nothing else fits.
TEST(ShellWidgetsTest, ATextShortenedAtItsEndKeepsWholeWords) {
  sorvik::testing::qtApplication();
  const QFontMetrics metrics(vorn::VornFonts::system(12));
  const QString text = QStringLiteral("Includes caches, logs, installers, Trash & crash reports");
  const auto widthOf = [&](const QString& part) { return metrics.horizontalAdvance(part); };
  const QString ellipsis(QChar(0x2026));
  const struct {
    const char* name;
    QString text;
    int width;
    QString shown;
  } cases[] = {
      {"fits whole", text, widthOf(text), text},
      {"cut within \"installers\"", text, widthOf(QStringLiteral("Includes caches, logs, insta") + ellipsis),
       QStringLiteral("Includes caches, logs") + ellipsis},
      {"cut just after a comma", text, widthOf(QStringLiteral("Includes caches,") + ellipsis),
       QStringLiteral("Includes caches") + ellipsis},
      {"cut within the first word", QStringLiteral("Supercalifragilistic words"),
       widthOf(QStringLiteral("Supercali") + ellipsis),
       metrics.elidedText(QStringLiteral("Supercalifragilistic words"), Qt::ElideRight,
                          widthOf(QStringLiteral("Supercali") + ellipsis))},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const QString shown = shellWidgets::elidedAtWord(metrics, test.text, test.width);
    EXPECT_EQ(shown, test.shown);
    EXPECT_LE(metrics.horizontalAdvance(shown), test.width);
  }
}

}  // namespace
}  // namespace sorvik
