// The save dialog as a request readies it: the one type of file offered and
// the suffix a bare name gets, on a dialog kept from one request to the next,
// so that nothing of an earlier request lingers.

#include "SorvikApp/App/WorkspaceWidgetSeams.h"

#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>

#include <string>

namespace sorvik {
namespace {

SavePanelRequest reportRequest(std::string fileName, std::string filter, std::string suffix) {
  SavePanelRequest request;
  request.proposedFileName = std::move(fileName);
  request.nameFilter = std::move(filter);
  request.defaultSuffix = std::move(suffix);
  return request;
}

TEST(SavePanelDialogTest, OffersTheRequestedTypeAndGivesABareNameItsSuffix) {
  sorvik::testing::qtApplication();
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QString home = QDir::home().absolutePath();
  struct Case {
    SavePanelRequest request;
    QStringList filters;
    QString suffix;
  };
  const Case cases[] = {
      {reportRequest("sorvik-diskMap-20260302-0905.csv", "CSV (*.csv)", "csv"), {"CSV (*.csv)"}, "csv"},
      {reportRequest("sorvik-audit-20260302-0905.json", "JSON (*.json)", "json"), {"JSON (*.json)"}, "json"},
      // A request without a type: none of the last one's is left.
      {reportRequest("notes.txt", "", ""), {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.proposedFileName);
    prepareSaveDialog(dialog, c.request);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.defaultSuffix().toStdString(), c.suffix.toStdString());
    if (c.filters.isEmpty()) {
      for (const QString& filter : dialog.nameFilters()) {
        EXPECT_FALSE(filter.contains(QStringLiteral("*.json")) || filter.contains(QStringLiteral("*.csv")))
            << filter.toStdString();
      }
    } else {
      EXPECT_EQ(dialog.nameFilters().join('|').toStdString(), c.filters.join('|').toStdString());
      EXPECT_EQ(dialog.selectedNameFilter().toStdString(), c.filters.front().toStdString());
    }
    // The proposed name as it stands, in the home folder.
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_EQ(dialog.selectedFiles().front().toStdString(),
              (home + "/" + QString::fromStdString(c.request.proposedFileName)).toStdString());
    // A name typed without a suffix gets the type's.
    dialog.selectFile(QStringLiteral("findings"));
    EXPECT_EQ(dialog.selectedFiles().front().toStdString(),
              (home + (c.suffix.isEmpty() ? QStringLiteral("/findings") : "/findings." + c.suffix)).toStdString());
  }
}

}  // namespace
}  // namespace sorvik
