#include "SorvikApp/App/AppIcon.h"

#include "SorvikApp/App/TrayIcon.h"

namespace sorvik {

QIcon appIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(TrayIcon::symbolPixmap("chart.pie.fill", size));
  }
  return icon;
}

}  // namespace sorvik
