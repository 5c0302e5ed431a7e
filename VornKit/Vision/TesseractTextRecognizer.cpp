#include "VornKit/Vision/TesseractTextRecognizer.h"

#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Vision/LeptonicaImage.h"
#include "VornKit/Vision/VornVisionError.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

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

std::string_view dataNameFor(std::string_view code) {
  // Script subtags first ("zh-Hant-TW"), then the primary language ("en-US").
  for (const auto& [prefix, name] : dataNames) {
    if (prefix.find('-') != std::string_view::npos && code.substr(0, prefix.size()) == prefix) {
      return name;
    }
  }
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
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0') {
    return std::filesystem::path(prefix);
  }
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

struct TextDeleter {
  void operator()(char* text) const { delete[] text; }
};

VornVisionError recognitionFailure(const std::string& detail) {
  return VornVisionError("VornVisionServices", 3, "Could not recognise text: " + detail);
}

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
  return joined.empty() ? "eng" : joined;
}

VornOCRResult recognize(const VornImage& image, const std::vector<std::string>& languages, bool accurate) {
  if (image.isEmpty()) {
    throw recognitionFailure("the image is empty");
  }
  leptonica::silenceMessages();
  const std::string dataLanguageList = dataLanguages(languages);

  ::tesseract::TessBaseAPI engine;
  // Tesseract's diagnostics would otherwise go to standard error.
  std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
  if (engine.Init(nullptr, dataLanguageList.c_str(), ::tesseract::OEM_DEFAULT, nullptr, 0, &names, &values,
                  false) != 0) {
    throw recognitionFailure("no recognition data for " + dataLanguageList);
  }
  engine.SetPageSegMode(::tesseract::PSM_AUTO);
  // The thorough level also tries each line inverted, which finds light text
  // on a dark ground at about twice the cost.
  engine.SetVariable("tessedit_do_invert", accurate ? "1" : "0");

  const leptonica::PixHandle pix = leptonica::toPix(image);
  if (!pix) {
    throw recognitionFailure("the image could not be prepared");
  }
  engine.SetImage(pix.get());
  engine.SetSourceResolution(300);
  if (engine.Recognize(nullptr) != 0) {
    throw recognitionFailure("the engine failed");
  }

  VornOCRResult result;
  const std::unique_ptr<::tesseract::ResultIterator> iterator(engine.GetIterator());
  if (!iterator) {
    return result;
  }
  const double width = image.width, height = image.height;
  do {
    if (iterator->Empty(::tesseract::RIL_TEXTLINE)) {
      continue;
    }
    const std::unique_ptr<char[], TextDeleter> text(iterator->GetUTF8Text(::tesseract::RIL_TEXTLINE));
    std::string line = trimmedLine(text.get());
    if (line.empty()) {
      continue;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    iterator->BoundingBox(::tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
    VornOCRLine recognised;
    recognised.text = std::move(line);
    recognised.boundingBox = {left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height};
    recognised.confidence = std::clamp(iterator->Confidence(::tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
    result.lines.push_back(std::move(recognised));
  } while (iterator->Next(::tesseract::RIL_TEXTLINE));
  return result;
}

}  // namespace vorn::tesseract
