#include "SorvikApp/Support/IconTheme.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace sorvik {

void ensureIconTheme() {
  static bool ensured = false;
  if (ensured) {
    return;
  }
  ensured = true;
  if (QIcon::hasThemeIcon(QStringLiteral("folder"))) {
    return;
  }
  QStringList paths = QIcon::themeSearchPaths();
  paths.append(QDir::homePath() + QStringLiteral("/.icons"));
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    paths.append(data + QStringLiteral("/icons"));
  }
  paths.removeDuplicates();
  QIcon::setThemeSearchPaths(paths);
  if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon(QStringLiteral("folder"))) {
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  }
  QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

}  // namespace sorvik
