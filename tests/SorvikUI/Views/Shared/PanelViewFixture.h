#pragma once
// The panels' widget tests: the offscreen application, a real view model
// over the workspace test bed, and helpers to let queued refreshes run and
// to read what a widget shows.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/Duplicates/DuplicateFixtures.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"

#include <memory>

namespace sorvik::testing {

class PanelViewTest : public ::testing::Test {
 protected:
  PanelViewTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~PanelViewTest() override { bed.finishWork(); }

  static void settle() {
    for (int round = 0; round < 4; ++round) {
      QCoreApplication::processEvents();
    }
  }

  // The planted groups and their tree, published as a duplicate pass does.
  void publishPlantedGroups() {
    viewModel->duplicateGroups.set(plantedGroups());
    viewModel->duplicateTreeRoot.set(treeOf(plantedGroups()));
    viewModel->duplicateStats.set(DuplicateScanStats{12, 9, 7, 3, 8000});
  }

  // Every text the widget shows: labels, button labels, placeholders.
  static QStringList shownTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
      if (label->isVisibleTo(&root) && !label->text().isEmpty()) {
        texts << label->text();
      }
    }
    for (const auto* button : root.findChildren<vorn::VornGlassButton*>()) {
      if (button->isVisibleTo(&root)) {
        texts << button->label();
      }
    }
    for (const auto* button : root.findChildren<vorn::VornPrimaryButton*>()) {
      if (button->isVisibleTo(&root)) {
        texts << button->label();
      }
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
      if (button->isVisibleTo(&root) && !button->text().isEmpty()) {
        texts << button->text();
      }
    }
    for (const QLineEdit* field : root.findChildren<QLineEdit*>()) {
      texts << field->placeholderText();
    }
    return texts;
  }

  // Every interactive control that is shown has an accessible name.
  static void expectAccessibleNames(const QWidget& root) {
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
      if (button->isVisibleTo(&root)) {
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->metaObject()->className();
      }
    }
    for (const QLineEdit* field : root.findChildren<QLineEdit*>()) {
      EXPECT_FALSE(field->accessibleName().isEmpty());
    }
  }

  QApplication& application = qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

}  // namespace sorvik::testing
