#include "SorvikApp/App/AppIcon.h"

#include "SorvikApp/Support/UtilityPriority.h"
#include "VornKit/Design/Emblems/VornAppIcon.h"

#include <QPointer>
#include <QWidget>

namespace sorvik {

void setAppIconLater(QWidget& window) {
  // The user sees the icon in the window's frame and the task bar: drawn at
  // the user's priority, not the utility pool's.
  runForUser([window = QPointer<QWidget>(&window)] {
    std::vector<QImage> pictures =
        vorn::VornAppIcon::images(vorn::VornAppIdentity::sorvik, vorn::VornProductPalette::deepEmerald);
    postToGuiThread([window, pictures = std::move(pictures)] {
      if (window) {
        window->setWindowIcon(vorn::VornAppIcon::icon(pictures));
      }
    });
  });
}

}  // namespace sorvik
