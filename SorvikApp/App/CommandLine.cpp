#include "SorvikApp/App/CommandLine.h"

#include <QDir>
#include <QUrl>

namespace sorvik {

CommandLine CommandLine::parse(const QStringList& arguments, const QString& workingDirectory) {
  CommandLine line;
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument == QLatin1String("--startup-mark")) {
      line.printStartupMark = true;
      continue;
    }
    if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
      continue;  // options of Qt or of a later version: not a path
    }
    QString path;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
      const QUrl url(argument);
      // file://host/... names another machine's file.
      if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
        continue;
      }
      path = url.path(QUrl::FullyDecoded);
    } else if (argument.contains(QLatin1String("://"))) {
      continue;
    } else {
      path = argument;
    }
    if (path.isEmpty()) {
      continue;
    }
    line.paths.append(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path)));
  }
  return line;
}

}  // namespace sorvik
