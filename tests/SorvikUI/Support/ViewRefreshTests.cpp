#include "SorvikApp/Support/ViewRefresh.h"

#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstddef>
#include <vector>

namespace sorvik {
namespace {

// A view as the workspace's are: a label and a list whose rows a refresh
// makes anew, with the size column fitted to its contents.
class ListView : public QWidget {
 public:
  ListView() {
    clock.start();
    auto* layout = new QVBoxLayout(this);
    label = new QLabel;
    list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setColumnCount(2);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(label);
    layout->addWidget(list, 1);
    refresh = new ViewRefresh(*this, [this] { read(); });
    refresh->runNow();
  }

  void read() {
    ++reads;
    readAt.push_back(clock.nsecsElapsed());
    label->setText(QStringLiteral("Folder %1").arg(folder));
    list->clear();
    for (int row = 0; row < 12; ++row) {
      new QTreeWidgetItem(list, {QStringLiteral("folder %1 item %2").arg(folder).arg(row),
                                 QString::number((folder + 1) * 1000 + row)});
    }
  }

  // The pixels the window system got (the backing store) once the event
  // loop has turned a few times, against what the view draws now.
  bool showsWhatItDraws(const QWidget& part) {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
    const QRect area(part.mapTo(this, QPoint(0, 0)), part.size());
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown.size() == drawn.size() && shown.copy(area) == drawn.copy(area);
  }

  QLabel* label = nullptr;
  QTreeWidget* list = nullptr;
  ViewRefresh* refresh = nullptr;
  int folder = 0;
  int reads = 0;
  // When each reading ran, in nanoseconds from the view's making.
  std::vector<qint64> readAt;
  QElapsedTimer clock;
};

class ViewRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(600, 400);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  }

  QApplication& application = sorvik::testing::qtApplication();
  ListView view;
};

// Rows made anew while the list's current row waits to be repainted: the
// list lays them out only when painted, and Qt drops the repaint asked for
// during that paint. Every row must reach the screen all the same, with no
// other event after the refresh.
TEST_F(ViewRefreshTest, ANewStateReachesTheScreenWholeWithoutAnyOtherEvent) {
  for (int folder = 1; folder <= 3; ++folder) {
    SCOPED_TRACE(folder);
    view.list->setCurrentItem(view.list->topLevelItem(folder + 4));
    QCoreApplication::processEvents();
    view.folder = folder;
    view.refresh->schedule();
    EXPECT_TRUE(view.showsWhatItDraws(*view.list->viewport()));
    EXPECT_TRUE(view.showsWhatItDraws(*view.label));
  }
}

// Twenty announcements in a row: one reading, at the next turn of the loop.
TEST_F(ViewRefreshTest, ABurstOfAnnouncementsIsReadOnce) {
  const int before = view.reads;
  for (int change = 0; change < 20; ++change) {
    view.refresh->schedule();
  }
  EXPECT_EQ(view.reads, before);
  EXPECT_TRUE(view.refresh->isPending());
  QCoreApplication::processEvents();
  EXPECT_EQ(view.reads, before + 1);
  EXPECT_FALSE(view.refresh->isPending());
}

// A view that reads at once (its own button, a newer tree handed in) has
// read what the announcements before it asked for: the next turn of the
// loop reads nothing again.
TEST_F(ViewRefreshTest, AReadingRunAtOnceAnswersTheAnnouncementsBeforeIt) {
  const int before = view.reads;
  view.refresh->schedule();
  view.refresh->runNow();
  EXPECT_FALSE(view.refresh->isPending());
  QCoreApplication::processEvents();
  EXPECT_EQ(view.reads, before + 1);
}

// A view that follows a flood of reports: at most one reading per interval,
// and the last announcement is never lost.
TEST_F(ViewRefreshTest, AMinimumIntervalSpacesTheReadingsAndLosesNone) {
  view.refresh->setMinimumInterval(std::chrono::milliseconds(40));
  view.refresh->runNow();
  const size_t before = view.readAt.size();
  QElapsedTimer clock;
  clock.start();
  // Asked without pause until three more readings came, however long a busy
  // machine takes for them (a fixed window saw a single reading under load).
  while (view.readAt.size() < before + 3 && clock.elapsed() < 20000) {
    view.refresh->schedule();
    QCoreApplication::processEvents();
  }
  // The spacing of the readings themselves, stamped as they ran: when this
  // loop got to notice one depends on the machine's load.
  const std::vector<qint64> readAt(view.readAt.begin() + static_cast<std::ptrdiff_t>(before) - 1, view.readAt.end());
  ASSERT_EQ(readAt.size(), 4U);
  for (size_t index = 1; index < readAt.size(); ++index) {
    // The interval, counted from the end of the reading before (which
    // stamped itself at its start).
    EXPECT_GE(readAt[index] - readAt[index - 1], 39'900'000) << index;
  }
  // The last change is read once its interval has passed, however late.
  view.folder = 7;
  view.refresh->schedule();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !view.refresh->isPending(); }, 5000));
  EXPECT_EQ(view.label->text(), "Folder 7");
}

}  // namespace
}  // namespace sorvik
