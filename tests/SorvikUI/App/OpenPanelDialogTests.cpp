#include "SorvikApp/App/WorkspaceWidgetSeams.h"

#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDir>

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

}  // namespace
}  // namespace sorvik
