/*
 * Loads a Qt translator in the background and swaps it into the application on the GUI thread.
 * follow() numbers each request, and the answer reaches install() only if no newer request was
 * made meanwhile. The object keeps a share in the installed translator and takes it off the
 * application before letting it go.
 */
#include "VornKit/Design/VornQtTranslations.h"

#include "VornKit/Design/VornBackgroundWork.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

namespace vorn {

VornQtTranslations::VornQtTranslations(QObject* parent, QString folder) : QObject(parent), folder_(std::move(folder)) {}

VornQtTranslations::~VornQtTranslations() {
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
  }
}

QString VornQtTranslations::qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

void VornQtTranslations::follow(VornLanguage language) {
  // Compares with the language asked for, not the one installed, so a second call during a load
  // starts nothing, and a language without texts is not tried again.
  if (wanted_ == language) {
    return;
  }
  wanted_ = language;
  const uint64_t run = ++run_;
  QThread* const guiThread = thread();
  backgroundWork::run<std::shared_ptr<QTranslator>>(
      this,
      [folder = folder_, locale = QLocale(QString::fromUtf8(language.localeIdentifier().data(),
                                                             static_cast<qsizetype>(language.localeIdentifier().size()))),
       guiThread]() -> std::shared_ptr<QTranslator> {
        // Tries "qtbase_pt_BR", then "qtbase_pt", and so on (and zh-Hant's
        // "zh_TW").
        auto* translator = new QTranslator;
        if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
          delete translator;
          return nullptr;
        }
        // A QObject can be moved to another thread only from the one it lives in, so this has to
        // happen here, where it was made.
        translator->moveToThread(guiThread);
        // It lives on the GUI thread, whichever thread lets it go last.
        return std::shared_ptr<QTranslator>(translator, [](QTranslator* done) {
          if (done->thread() == QThread::currentThread()) {
            delete done;
          } else {
            done->deleteLater();
          }
        });
      },
      [this, run, language](std::shared_ptr<QTranslator> translator) {
        // If run 1 is still loading when another language starts run 2, run_ is 2 and the answer
        // of run 1 is dropped, whichever finishes first.
        if (run == run_) {
          install(std::move(translator), language);
        }
      });
}

void VornQtTranslations::install(std::shared_ptr<QTranslator> translator, VornLanguage language) {
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
  }
  translator_ = std::move(translator);
  // Cleared first, so that a null translator or a failed installation reports no language instead
  // of the previous one.
  installedLanguage_ = std::nullopt;
  // Installing it tells every widget that the language changed: Qt's own
  // dialogs and buttons read their texts again.
  if (translator_ && QCoreApplication::installTranslator(translator_.get())) {
    installedLanguage_ = language;
  }
}

}  // namespace vorn

#include "moc_VornQtTranslations.cpp"
