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
    // The window's frame and a task switcher take the small sizes; the
    // launchers read the large ones from the installed theme. Every window
    // made (each sheet and dialog takes its parent's icon) hands the X
    // server its icon's every size, 1.4 MB with the 256 and 512 pixel ones:
    // 20-25 ms of the GUI thread each time a dialog first shows.
    std::erase_if(pictures, [](const QImage& picture) { return picture.width() > windowIconLargestSize; });
    postToGuiThread([window, pictures = std::move(pictures)] {
      if (window) {
        window->setWindowIcon(vorn::VornAppIcon::icon(pictures));
      }
    });
  });
}

}  // namespace sorvik
