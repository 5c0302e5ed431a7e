/*
 * Turns a failure kind and a path into a message in a requested language. The English text is
 * built once at construction and kept for what(), while errorDescription builds its text on each
 * call and so follows a later change of the interface language.
 */
#include "SorvikCore/Uninstaller/AppLeftoverScannerError.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace sorvik {

// english_ comes last because localizedDescription reads kind_ and url_, which the class declares,
// and so initialises, before it.
AppLeftoverScannerError::AppLeftoverScannerError(Kind kind, std::string url)
    : kind_(kind), url_(std::move(url)), english_(localizedDescription(vorn::VornLanguage::en)) {}

std::string AppLeftoverScannerError::localizedDescription(vorn::VornLanguage language) const {
  const std::string name = vorn::unicode::displayText(vorn::lastPathComponent(url_));
  // Only the ".app" ending picks the wording, in any ASCII letter case: such names get the
  // property list messages, others those for Flatpak metadata or an application ID.
  const bool isBundle = vorn::ascii::lowercased(name).ends_with(".app");
  switch (kind_) {
    case Kind::invalidAppBundle:
      return vorn::vornText("'" + name + "' is not an application bundle, AppImage or Flatpak application.",
                            "'" + name + "' bir uygulama paketi, AppImage ya da Flatpak uygulaması değil.", language);
    case Kind::missingInfoPlist:
      if (isBundle) {
        return vorn::vornText("Could not read Contents/Info.plist inside '" + name + "'.",
                              "'" + name + "' içinde Contents/Info.plist okunamadı.", language);
      }
      return vorn::vornText("Could not read the Flatpak metadata inside '" + name + "'.",
                            "'" + name + "' içinde Flatpak meta verisi okunamadı.", language);
    case Kind::missingBundleIdentifier:
      break;
  }
  if (isBundle) {
    return vorn::vornText("Bundle identifier (CFBundleIdentifier) is missing in '" + name + "'.",
                          "'" + name + "' içinde paket kimliği (CFBundleIdentifier) bulunamadı.", language);
  }
  return vorn::vornText("Application ID is missing in '" + name + "'.",
                        "'" + name + "' içinde uygulama kimliği bulunamadı.", language);
}

std::string AppLeftoverScannerError::errorDescription() const {
  return localizedDescription(vorn::VornLanguage::current());
}

}  // namespace sorvik
