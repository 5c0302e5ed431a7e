#include "SorvikApp/App/WorkspaceWidgetSeams.h"

#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// The application dialog: an application's folder (a Flatpak application
// here) is chosen when confirmed; any other folder is entered, as in every
// file dialog; an AppImage file is chosen.
TEST(OpenPanelDialogTest, ChoosesApplicationFoldersAndEntersOthers) {
  sorvik::testing::qtApplication();
  sorvik::testing::TemporaryFolder folder;
  const std::string flatpak = folder.makeFolder("app/org.example.Tool").string();
  folder.writeFile("app/org.example.Tool/current/active/metadata", "[Application]\nname=org.example.Tool\n");
  const std::string plain = folder.makeFolder("Projects").string();
  folder.makeFolder("Projects/current");
  const std::string appImage = folder.writeFile("Tool-1.0-x86_64.AppImage", "x").string();
  OpenPanelRequest request;
  request.canChooseFiles = true;
  request.canChooseDirectories = true;
  request.choosesApplications = true;

  struct Case {
    std::string selected;
    bool chosen;
  };
  for (const Case& c : {Case{flatpak, true}, Case{plain, false}, Case{appImage, true}}) {
    SCOPED_TRACE(c.selected);
    OpenPanelDialog dialog(nullptr, request);
    dialog.selectFile(QString::fromStdString(c.selected));
    dialog.accept();
    if (c.chosen) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.chosenItems(), std::vector<std::string>{c.selected});
    } else {
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(dialog.chosenItems().empty());
      EXPECT_EQ(dialog.directory().absolutePath().toStdString(), c.selected);
    }
  }
}

// The shredder's dialog takes files and folders alike: a folder selected and
// confirmed is chosen, not entered. A dialog for files alone enters it.
TEST(OpenPanelDialogTest, ChoosesFoldersWhereFilesAndFoldersAreAsked) {
  sorvik::testing::qtApplication();
  sorvik::testing::TemporaryFolder folder;
  const std::string secrets = folder.makeFolder("Secrets").string();
  const std::string note = folder.writeFile("Secrets/note.txt", "x").string();
  OpenPanelRequest both;
  both.canChooseFiles = true;
  both.canChooseDirectories = true;
  both.allowsMultipleSelection = true;
  OpenPanelRequest filesOnly;
  filesOnly.allowsMultipleSelection = true;

  struct Case {
    const char* name;
    const OpenPanelRequest& request;
    std::string selected;
    bool chosen;
  };
  for (const Case& c : {Case{"a folder, files and folders asked", both, secrets, true},
                        Case{"a file, files and folders asked", both, note, true},
                        Case{"a folder, files asked", filesOnly, secrets, false}}) {
    SCOPED_TRACE(c.name);
    OpenPanelDialog dialog(nullptr, c.request);
    dialog.setDirectory(QString::fromStdString(folder.path().string()));
    dialog.selectFile(QString::fromStdString(c.selected));
    dialog.accept();
    if (c.chosen) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.chosenItems(), std::vector<std::string>{c.selected});
    } else {
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.directory().absolutePath().toStdString(), c.selected);
    }
  }
}

// ---- The folder dialog as a user meets it ----

// A key as the keyboard gives it: to the window that has the keyboard (the
// completion list while it shows), never to a widget.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr) << "no window has the keyboard";
  QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
}

void type(const QString& text) {
  for (const QChar character : text) {
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has the keyboard";
    QTest::keyClick(window, character.toLatin1());
  }
}

// The folder picker of the window, asked as Scan Folder asks it, answered by
// `answer` from inside the dialog's own loop once it shows. A message the
// dialog raises (a folder it cannot find) fails the choice and is closed.
std::vector<std::string> chooseFolder(DialogFilePicker& picker, const std::function<void(QFileDialog&)>& answer) {
  OpenPanelRequest request;
  request.canChooseFiles = false;
  request.canChooseDirectories = true;
  request.prompt = "Scan Folder";
  bool answered = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "the dialog said: " << message->text().toStdString();
      message->reject();
      if (auto* dialog = qobject_cast<QFileDialog*>(message->parentWidget())) {
        dialog->reject();
      }
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (answered || dialog == nullptr || !dialog->isVisible() || !dialog->isActiveWindow()) {
      return;
    }
    answered = true;
    answer(*dialog);
  });
  user.start(20);
  std::vector<std::string> chosen = picker.chooseItems(request);
  EXPECT_TRUE(answered) << "no dialog was shown";
  return chosen;
}

// Types into the dialog's name field as a user does, waits for its list of
// completions (the folders whose names begin so), and confirms with Return
// while the list shows.
void typeAndConfirm(const QString& path) {
  type(path);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  QWidget* completions = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    completions = QApplication::activePopupWidget();
    return completions != nullptr && completions->isVisible();
  })) << "the name field listed no completions";
  press(Qt::Key_Return);
}

// Scan Folder's dialog, kept between choices, opens each time as a new one
// would: in the home, nothing typed, nothing selected; the folder typed is
// the one chosen, and Return with nothing typed chooses the folder shown.
// Closed, it leaves no list of completions behind, and the keys are the
// window's again: Tab moves between its controls.
TEST(DialogFilePickerTest, EachChoiceStartsAfreshAndGivesTheKeysBack) {
  sorvik::testing::qtApplication();
  sorvik::testing::TemporaryFolder home;
  const sorvik::testing::ScopedEnvironment homeVariable("HOME", home.path().string());
  const std::string music = home.makeFolder("Music").string();
  const std::string videos = home.makeFolder("Videos").string();
  home.makeFolder("Documents");

  QWidget window;
  auto* first = new QPushButton(QStringLiteral("First"));
  auto* second = new QPushButton(QStringLiteral("Second"));
  auto* column = new QVBoxLayout(&window);
  column->addWidget(first);
  column->addWidget(second);
  window.resize(640, 480);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  DialogFilePicker picker;
  picker.setParentWindow(&window);

  struct Round {
    const char* name;
    QString typed;  // nothing: Return alone
    std::string chosen;
  };
  const Round rounds[] = {{"the Music folder typed", QString::fromStdString(music), music},
                          {"Return alone", QString(), home.path().string()},
                          {"the Videos folder typed", QString::fromStdString(videos), videos},
                          {"the home typed", QString::fromStdString(home.path().string()), home.path().string()}};
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.name);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == first; }));
    const std::vector<std::string> chosen = chooseFolder(picker, [&](QFileDialog& dialog) {
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text().toStdString(), "") << "the name field kept the last choice";
      EXPECT_EQ(QDir(dialog.directory()).absolutePath().toStdString(), home.path().string());
      if (round.typed.isEmpty()) {
        press(Qt::Key_Return);
      } else {
        typeAndConfirm(round.typed);
      }
    });
    EXPECT_EQ(chosen, std::vector<std::string>{round.chosen});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list of completions stayed open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); })) << "the window did not get the keys back";
    press(Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }))
        << "Tab did not move to the next control";
    if (::testing::Test::HasFailure()) {
      break;  // the next round would start from a dialog left in this state
    }
  }
}

}  // namespace
}  // namespace sorvik
