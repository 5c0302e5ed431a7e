// Started by the tests of the libraries the kit opens on first use, with a
// library made unloadable: uses one feature that needs such a library and
// prints what the feature gave, one line on standard output. That it starts
// at all shows the program does not need the library to start.
//
//   vorn-opened-library-probe http|ocr|heic|png|address|sha256

#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/VornChecksum.h"
#include "VornKit/Vision/VornImage.h"
#include "VornKit/Vision/VornVisionError.h"
#include "VornKit/Vision/VornVisionServices.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  using namespace vorn;
  const std::string_view feature = argc > 1 ? argv[1] : "";
  const VornImage page(32, 32, 0xFFFFFFFF);
  if (feature == "http") {
    VornHttpRequest request;
    request.url = "http://127.0.0.1:9/";  // the discard port: nothing answers
    request.timeout = std::chrono::milliseconds(2000);
    try {
      (void)VornHttpSession::shared()->send(request);
      std::printf("answered\n");
    } catch (const VornHttpTransferError& error) {
      std::printf("%s | %s\n", error.localizedDescription(VornLanguage::en).c_str(),
                  error.localizedDescription(VornLanguage::tr).c_str());
    }
  } else if (feature == "ocr") {
    try {
      (void)VornVisionServices::recognizeText(page, {"en"}, false);
      std::printf("recognised\n");
    } catch (const VornVisionError& error) {
      std::printf("%d: %s\n", error.code(), error.what());
    }
  } else if (feature == "heic") {
    std::printf("%zu bytes\n", page.encodedHeic(50).size());
  } else if (feature == "png") {
    std::printf("%zu bytes\n", page.encodedPng().size());
  } else if (feature == "address") {
    std::printf("%s\n", webAddress::parse("https://example.com/") ? "an address" : "no address");
  } else if (feature == "sha256") {
    try {
      std::printf("%s\n", VornChecksum::sha256OfBytes("").c_str());
    } catch (const std::runtime_error& error) {
      std::printf("%s\n", error.what());
    }
  } else {
    std::fprintf(stderr, "usage: vorn-opened-library-probe http|ocr|heic|png|address|sha256\n");
    return 2;
  }
  return 0;
}
