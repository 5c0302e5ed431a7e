/*
 * Checks what happens when a library opened at run time is missing, unusable or lacks a function.
 * The first two tests use the loading classes in this process. The last one starts a probe program
 * through probeWithUnloadable, which hides chosen libraries behind useless files, and compares
 * what the probe prints for a feature. A process of its own is needed because the dynamic loader
 * reads LD_LIBRARY_PATH when a program starts.
 */
#include "VornKit/Cloud/CurlLibrary.h"
#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/SharedLibrary.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sorvik::testing::TemporaryFolder;

TEST(SharedLibraryTest, AMissingLibraryLeavesItsFunctionsUnboundAndIsNamedInTheFeaturesError) {
  const vorn::LibraryFunctions<vorn::CurlFunctions> missing("libvorn-missing.so.0");
  EXPECT_EQ(missing.functions(), nullptr);
  EXPECT_FALSE(missing.library().isLoaded());
  EXPECT_NE(missing.library().failure().find("libvorn-missing.so.0"), std::string::npos) << missing.library().failure();
  // The feature's name is passed in English and in Turkish, and the language argument picks the
  // name along with the sentence around it.
  EXPECT_EQ(vorn::libraryUnavailableDescription("HTTP", "HTTP", missing.library().fileName(), vorn::VornLanguage::en),
            "HTTP is not available: libvorn-missing.so.0 could not be loaded");
  EXPECT_EQ(vorn::libraryUnavailableDescription("Text recognition", "Metin tanıma", missing.library().fileName(),
                                                vorn::VornLanguage::tr),
            "Metin tanıma kullanılamıyor: libvorn-missing.so.0 yüklenemedi");
}

TEST(SharedLibraryTest, ALibraryWithoutAFunctionAskedForIsNotLoaded) {
  vorn::SharedLibrary library(VORN_LIBCURL_SONAME);
  ASSERT_TRUE(library.isLoaded()) << library.failure();
  int (*function)() = nullptr;
  // One failed bind takes back isLoaded for the whole library, so a user of it can check the
  // library once and not every pointer.
  library.bind(function, "vorn_no_such_function");
  EXPECT_EQ(function, nullptr);
  EXPECT_FALSE(library.isLoaded());
  EXPECT_EQ(library.failure(), std::string(VORN_LIBCURL_SONAME) + " has no function vorn_no_such_function");
}

// The probe runs with a folder in front of the loader's search path that
// holds a file by the library's name that is no library: the loader finds
// it first and fails, as it would with the library missing. The probe links
// the kit, so its start alone shows the kit needs none of them to start.
std::string probeWithUnloadable(const std::vector<std::string>& libraries, const std::string& feature) {
  // Must stay in scope until the probe has exited, as the loader looks into it during the run.
  const TemporaryFolder folder;
  for (const std::string& library : libraries) {
    folder.writeFile(library, "not a library\n");
  }
  std::vector<std::string> environment;
  std::string searchPath = folder.path().string();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // An inherited search path is joined behind the folder, not passed on as a second entry of the
    // same name. 16 is the length of "LD_LIBRARY_PATH=", so "/opt/lib" becomes the folder, a colon
    // and "/opt/lib".
    if (text.rfind("LD_LIBRARY_PATH=", 0) == 0) {
      searchPath += ":" + text.substr(16);
    } else {
      environment.push_back(text);
    }
  }
  environment.push_back("LD_LIBRARY_PATH=" + searchPath);
  vorn::ChildProcess probe({VORN_TEST_OPENED_LIBRARY_PROBE, {feature}, std::nullopt, environment, std::nullopt});
  EXPECT_TRUE(probe.launch());
  std::string output, errors;
  // The error stream is kept apart from the compared output and shown only when the exit status is
  // not 0.
  const int status = probe.runToExit([&](vorn::ChildProcess::Stream stream, std::string_view bytes) {
    (stream == vorn::ChildProcess::Stream::standardOutput ? output : errors).append(bytes);
  });
  EXPECT_EQ(status, 0) << errors;
  // Drops the line feed that ends the output, so that expected texts can be written without it.
  if (!output.empty() && output.back() == '\n') {
    output.pop_back();
  }
  return output;
}

TEST(SharedLibraryTest, AFeatureWhoseLibraryCannotBeLoadedSaysSoAndTheProgramRuns) {
  const std::string curl = VORN_LIBCURL_SONAME, tesseract = VORN_LIBTESSERACT_SONAME;
  const std::string leptonica = VORN_LIBLEPT_SONAME, heif = VORN_LIBHEIF_SONAME, crypto = VORN_LIBCRYPTO_SONAME;
  const struct {
    const char* feature;
    std::vector<std::string> unloadable;
    std::string expected;
  } cases[] = {
      {"http", {curl},
       "HTTP is not available: " + curl + " could not be loaded. | HTTP kullanılamıyor: " + curl + " yüklenemedi."},
      {"address", {curl}, "no address"},
      {"ocr", {tesseract},
       "3: Could not recognise text: text recognition is not available: " + tesseract + " could not be loaded"},
      // Tesseract reads its pictures with Leptonica: without it neither loads.
      {"ocr", {leptonica},
       "3: Could not recognise text: text recognition is not available: " + tesseract + " could not be loaded"},
      {"heic", {heif}, "0 bytes"},
      {"png", {leptonica}, "0 bytes"},
      {"sha256", {crypto}, "Checksumming is not available: " + crypto + " could not be loaded"},
  };
  // A feature without its library still has to end with status 0, which probeWithUnloadable
  // checks; the loss shows only in the printed text.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.feature) + " without " + testCase.unloadable.front());
    EXPECT_EQ(probeWithUnloadable(testCase.unloadable, testCase.feature), testCase.expected);
  }
  // With its libraries in place the same probe reads and encodes.
  EXPECT_EQ(probeWithUnloadable({}, "address"), "an address");
  // An empty list still puts the folder in front of the search path, but with nothing in it to
  // hide a library.
  EXPECT_NE(probeWithUnloadable({}, "png"), "0 bytes");
  EXPECT_EQ(probeWithUnloadable({}, "sha256"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
