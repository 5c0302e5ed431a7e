#pragma once
// Qt's own texts in the interface language: the standard buttons of dialogs
// and message boxes ("Cancel", "Open", "Yes"), the file dialogs' labels
// ("Look in", "File name"), the context menus of text fields. Qt ships them
// as qtbase_<language>.qm in its translations folder (Debian's
// qt6-translations-l10n). follow() installs the file of the interface
// language on the application and replaces it when the language changes;
// a language Qt has no texts in installs none, and Qt's texts are its own
// English. The file is found and opened off the GUI thread: until it is, Qt
// keeps the texts it had. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QTranslator;

namespace vorn {

class VornQtTranslations : public QObject {
  Q_OBJECT

 public:
  // Qt's translations folder by default (QLibraryInfo's).
  explicit VornQtTranslations(QObject* parent = nullptr, QString folder = qtTranslationsFolder());
  // Takes its texts off the application.
  ~VornQtTranslations() override;

  static QString qtTranslationsFolder();

  // Qt's texts in `language` from now on (once the file is read).
  void follow(VornLanguage language);
  // The language whose texts are installed now, if any.
  std::optional<VornLanguage> installedLanguage() const { return installedLanguage_; }

 private:
  void install(std::shared_ptr<QTranslator> translator, VornLanguage language);

  QString folder_;
  std::optional<VornLanguage> wanted_;
  std::optional<VornLanguage> installedLanguage_;
  std::shared_ptr<QTranslator> translator_;
  uint64_t run_ = 0;
};

}  // namespace vorn
