/*
 * Turns a picture into text lines with boxes and confidences in a single Tesseract run. Language
 * codes are mapped to data names, filtered by what is on disk and joined into the string that
 * starts the engine. The engine has to be initialised before its settings and image are given, and
 * has to recognise before its iterator is read. Owners with library-bound deleters release the
 * engine, iterator and texts on each way out, including the throws.
 */
#include "VornKit/Vision/TesseractTextRecognizer.h"

#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Vision/LeptonicaImage.h"
#include "VornKit/Vision/TesseractLibrary.h"
#include "VornKit/Vision/VornVisionError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

namespace vorn::tesseract {
namespace {

// The data names of the interface languages' scripts where Tesseract's
// differ from the primary language subtag.
constexpr std::array<std::pair<std::string_view, std::string_view>, 37> dataNames{{
    {"ar", "ara"},     {"az", "aze"},     {"bg", "bul"},     {"ca", "cat"},     {"cs", "ces"},
    {"da", "dan"},     {"de", "deu"},     {"el", "ell"},     {"en", "eng"},     {"es", "spa"},
    {"fa", "fas"},     {"fi", "fin"},     {"fr", "fra"},     {"he", "heb"},     {"hi", "hin"},
    {"hr", "hrv"},     {"hu", "hun"},     {"id", "ind"},     {"it", "ita"},     {"ja", "jpn"},
    {"ko", "kor"},     {"ms", "msa"},     {"nb", "nor"},     {"nl", "nld"},     {"pl", "pol"},
    {"pt", "por"},     {"ro", "ron"},     {"ru", "rus"},     {"sk", "slk"},     {"sv", "swe"},
    {"th", "tha"},     {"tr", "tur"},     {"uk", "ukr"},     {"vi", "vie"},     {"zh-Hans", "chi_sim"},
    {"zh-Hant", "chi_tra"}, {"zh", "chi_sim"},
}};

// The result views a string literal in the table, so callers may keep it; an unknown code gives an
// empty view.
std::string_view dataNameFor(std::string_view code) {
  // Script subtags first ("zh-Hant-TW"), then the primary language ("en-US").
  for (const auto& [prefix, name] : dataNames) {
    // Has to run before the primary-language pass, which would cut "zh-Hant" to "zh" and answer
    // chi_sim instead of chi_tra.
    if (prefix.find('-') != std::string_view::npos && code.substr(0, prefix.size()) == prefix) {
      return name;
    }
  }
  // Without a separator the whole code is the primary part; "en_US" and "EN" both end as "en" and
  // give "eng".
  const std::string_view primary = code.substr(0, code.find_first_of("-_"));
  const std::string lowered = ascii::lowercased(primary);
  for (const auto& [prefix, name] : dataNames) {
    if (prefix == lowered) {
      return name;
    }
  }
  return {};
}

// The folder Tesseract reads its language data from, when it can be told;
// Debian's packages install into the second.
std::optional<std::filesystem::path> dataFolder() {
  // An empty variable counts as unset.
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0') {
    return std::filesystem::path(prefix);
  }
  // With an error code, a folder that cannot be examined reads as absent instead of throwing.
  std::error_code error;
  const std::filesystem::path debian = "/usr/share/tesseract-ocr/5/tessdata";
  if (std::filesystem::is_directory(debian, error)) {
    return debian;
  }
  return std::nullopt;
}

bool isInstalled(std::string_view name) {
  const auto folder = dataFolder();
  if (!folder) {
    return true;  // cannot tell: let the engine decide
  }
  std::error_code error;
  return std::filesystem::exists(*folder / (std::string(name) + ".traineddata"), error);
}

// The engine's functions are found at run time, so each deleter carries the table to call through;
// that table has to outlive the owner.
struct EngineDeleter {
  const TesseractFunctions* library;
  void operator()(TessBaseAPI* engine) const { library->TessBaseAPIDelete(engine); }
};
struct IteratorDeleter {
  const TesseractFunctions* library;
  void operator()(TessResultIterator* iterator) const { library->TessResultIteratorDelete(iterator); }
};
// Tesseract allocates the text, so its own function has to free it.
struct TextDeleter {
  const TesseractFunctions* library;
  void operator()(char* text) const { library->TessDeleteText(text); }
};

VornVisionError recognitionFailure(const std::string& detail) {
  return VornVisionError("VornVisionServices", 3, "Could not recognise text: " + detail);
}

// Null gives an empty line. The casts matter because UTF-8 bytes can be negative as char, which
// std::isspace does not accept.
std::string trimmedLine(const char* text) {
  std::string line = text == nullptr ? std::string() : std::string(text);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
    line.pop_back();
  }
  size_t start = 0;
  while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) {
    ++start;
  }
  return line.substr(start);
}

}  // namespace

// Duplicates are judged by data name, not by code: "en-US", "en-GB", "tr" give "eng+tur" when both
// are installed.
std::string dataLanguages(const std::vector<std::string>& languages) {
  std::vector<std::string_view> names;
  for (const std::string& code : languages) {
    const std::string_view name = dataNameFor(code);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  std::string joined;
  for (const std::string_view name : names) {
    if (!isInstalled(name)) {
      continue;
    }
    if (!joined.empty()) {
      joined += '+';
    }
    joined += name;
  }
  // This fallback is not checked on disk; if its data is missing, starting the engine fails in
  // recognize.
  return joined.empty() ? "eng" : joined;
}

VornOCRResult recognize(const VornImage& image, const std::vector<std::string>& languages, bool accurate) {
  if (image.isEmpty()) {
    throw recognitionFailure("the image is empty");
  }
  // Tesseract brings Leptonica with it, so the second only fails with the first.
  for (const SharedLibrary* needed : {&tesseractLibrary().library(), &leptonicaLibrary().library()}) {
    // Checked before either function table is dereferenced below.
    if (!needed->isLoaded()) {
      throw recognitionFailure(
          libraryUnavailableDescription("text recognition", "metin tanıma", needed->fileName(), VornLanguage::en));
    }
  }
  const TesseractFunctions& library = *tesseractLibrary().functions();
  const std::string dataLanguageList = dataLanguages(languages);

  // Declared before the iterator, so it is destroyed after it.
  const std::unique_ptr<TessBaseAPI, EngineDeleter> engine(library.TessBaseAPICreate(), EngineDeleter{&library});
  // Tesseract's diagnostics would otherwise go to standard error.
  char debugFile[] = "debug_file";
  char devNull[] = "/dev/null";
  char* names[] = {debugFile};
  char* values[] = {devNull};
  // The debug file is passed at start so that messages from loading the data are redirected too.
  // The last argument has to be false: true would skip variables with "debug" in their name.
  if (library.TessBaseAPIInit4(engine.get(), nullptr, dataLanguageList.c_str(), ::tesseract::OEM_DEFAULT, nullptr, 0,
                               names, values, 1, false) != 0) {
    throw recognitionFailure("no recognition data for " + dataLanguageList);
  }
  library.TessBaseAPISetPageSegMode(engine.get(), ::tesseract::PSM_AUTO);
  // The thorough level also tries each line inverted, which finds light text
  // on a dark ground at about twice the cost.
  library.TessBaseAPISetVariable(engine.get(), "tessedit_do_invert", accurate ? "1" : "0");

  const leptonica::PixHandle pix = leptonica::toPix(*leptonicaLibrary().functions(), image);
  if (!pix) {
    throw recognitionFailure("the image could not be prepared");
  }
  library.TessBaseAPISetImage2(engine.get(), pix.get());
  // Given in pixels per inch, and after the image, because it applies to the image already set.
  library.TessBaseAPISetSourceResolution(engine.get(), 300);
  if (library.TessBaseAPIRecognize(engine.get(), nullptr) != 0) {
    throw recognitionFailure("the engine failed");
  }

  VornOCRResult result;
  const std::unique_ptr<TessResultIterator, IteratorDeleter> iterator(library.TessBaseAPIGetIterator(engine.get()),
                                                                      IteratorDeleter{&library});
  // No iterator means no text was found, which is an empty result and not an error.
  if (!iterator) {
    return result;
  }
  constexpr auto line = ::tesseract::RIL_TEXTLINE;
  const double width = image.width, height = image.height;
  do {
    // A place without a line (the end of the page) has no text either.
    const std::unique_ptr<char, TextDeleter> text(library.TessResultIteratorGetUTF8Text(iterator.get(), line),
                                                  TextDeleter{&library});
    std::string trimmed = trimmedLine(text.get());
    if (trimmed.empty()) {
      // In a do-while this still evaluates the condition, so the iterator moves on.
      continue;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    library.TessPageIteratorBoundingBox(library.TessResultIteratorGetPageIteratorConst(iterator.get()), line, &left,
                                        &top, &right, &bottom);
    VornOCRLine recognised;
    recognised.text = std::move(trimmed);
    // Tesseract measures pixels from the top left; the result is in fractions from the bottom
    // left. In a 200 by 100 image, left 20, top 10, right 120, bottom 30 become x 0.1, y 0.7,
    // width 0.5, height 0.2.
    recognised.boundingBox = {left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height};
    // Tesseract's confidence is a percentage: 87 becomes 0.87.
    recognised.confidence = std::clamp(library.TessResultIteratorConfidence(iterator.get(), line) / 100.0f, 0.0f, 1.0f);
    result.lines.push_back(std::move(recognised));
  } while (library.TessResultIteratorNext(iterator.get(), line));
  return result;
}

}  // namespace vorn::tesseract
