/*
 * Screens the address byte by byte and by prefix, then looks up xdg-open afresh on each call and
 * launches it detached.
 */
#include "VornKit/Platform/UrlOpener.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/System/VornBinaryLocator.h"

#include <string>

namespace vorn {
namespace {

bool isWebAddress(std::string_view address) {
  for (const char character : address) {
    // Where char is signed, 0xC3 would compare as -61 and be refused as a control character.
    const auto byte = static_cast<unsigned char>(character);
    if (byte <= 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return address.starts_with("https://") || address.starts_with("http://");
}

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool open(std::string_view address) override {
    if (!isWebAddress(address)) {
      return false;
    }
    const auto opener = VornBinaryLocator::locate("xdg-open");
    return opener && ChildProcess::launchDetached(*opener, {std::string(address)});
  }
};

}  // namespace

std::shared_ptr<UrlOpener> UrlOpener::desktop() {
  static const auto opener = std::make_shared<DesktopUrlOpener>();
  return opener;
}

}  // namespace vorn
