#include "SorvikApp/Views/Shared/ShellWidgets.h"

#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/VornFonts.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sorvik
