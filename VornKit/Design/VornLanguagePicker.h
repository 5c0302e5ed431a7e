#pragma once
// The controls for choosing the interface language, both over one
// VornLanguagePickerModel:
// - VornLanguagePicker: a drop-down with the system entry, a divider and the
//   languages the interface has texts in, with an optional title before it
//   (without a title it is 190 to 260 pixels wide);
// - VornLanguageMenuButton: a small glass capsule with a globe and the
//   language's short code ("EN", "PT-PT") that opens the same choices as a
//   menu, the current one ticked; the menu scrolls rather than grow taller
//   than the screen.
// The host passes the language to show and gets every choice through its
// callback; both controls re-read the stored preference each time they are
// shown. Also the two helpers that make a widget follow a language's locale
// and writing direction. GUI thread only.

#include "VornKit/Design/VornLanguagePickerModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QMenu;

namespace vorn {

// The widget's locale becomes the language's ("pt-BR", "zh-Hans").
void applyLocaleEnvironment(QWidget& widget, VornLanguage language);
// Right to left for Arabic, Persian and Hebrew, else left to right.
Qt::LayoutDirection layoutDirection(VornLanguage language);
void applyContentLayoutDirection(QWidget& widget, VornLanguage language);

class VornLanguagePicker : public QWidget {
  Q_OBJECT

 public:
  // Without a title the title is "Language" in the language.
  VornLanguagePicker(std::optional<std::string> title, VornLanguage language, bool showTitle,
                     VornLanguagePickerModel::OnSelect onSelect, QWidget* parent = nullptr,
                     VornUserDefaults& defaults = VornUserDefaults::standard(),
                     VornLanguagePickerModel::HasTexts hasTexts = {});

  VornLanguagePickerModel& model() { return model_; }
  void setLanguage(VornLanguage language);
  QComboBox* comboBox() const { return combo_; }
  QLabel* titleLabel() const { return title_; }
  QString title() const;

  static constexpr int minimumUntitledWidth = 190;
  static constexpr int maximumUntitledWidth = 260;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void selectCurrent();

  VornLanguagePickerModel model_;
  std::optional<std::string> customTitle_;
  QLabel* title_;
  QComboBox* combo_;
  bool rebuilding_ = false;
};

class VornLanguageMenuButton : public QAbstractButton {
  Q_OBJECT

 public:
  VornLanguageMenuButton(VornLanguage language, VornLanguagePickerModel::OnSelect onSelect,
                         QWidget* parent = nullptr, VornUserDefaults& defaults = VornUserDefaults::standard(),
                         VornLanguagePickerModel::HasTexts hasTexts = {});

  VornLanguagePickerModel& model() { return model_; }
  void setLanguage(VornLanguage language);
  // The menu as it would open now: the system entry, a divider, the
  // languages; the ticked entry carries the check-mark symbol. The button
  // owns it; it is rebuilt each time.
  QMenu* buildMenu();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fillMenu();

  VornLanguagePickerModel model_;
  QMenu* menu_ = nullptr;
};

}  // namespace vorn
