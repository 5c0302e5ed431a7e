/*
 * Recognises model weights from the names and sizes of a folder's entries, without opening a file.
 * Each noted entry can raise flags in a FolderLook, and the answer is drawn from their combination
 * once the folder has been listed. Flags are never lowered, so entries may be noted in whatever
 * order the listing gives them.
 */
#include "SorvikCore/SystemJunk/ModelWeights.h"

#include <algorithm>
#include <array>
#include <string>

namespace sorvik::ModelWeights {
namespace {

// The text after the last "." in ASCII lower case; a leading dot starts a
// hidden name, not an extension.
std::string extension(std::string_view name) {
  // "model.Q4.GGUF" gives "gguf"; ".bin" and "README" give an empty text, as does a name ending in
  // a dot.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return {};
  }
  std::string lowered(name.substr(dot + 1));
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : static_cast<char>(character);
  });
  return lowered;
}

bool isBinary(std::string_view name) { return extension(name) == "bin"; }

// Formats that hold weights among other data: weights only when large.
bool isArrayContainer(std::string_view name) {
  const std::string found = extension(name);
  return found == "msgpack" || found == "npz";
}

bool startsWithIgnoringCase(std::string_view name, std::string_view prefix) {
  // The length test must come first, since std::equal reads as many characters of the name as the
  // prefix has. Only the name is lowered, so the prefix must be given in lower case.
  return name.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), name.begin(), [](char expected, char character) {
           return expected == (character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                                     : character);
         });
}

// The single-file models of the ggml runtimes ("ggml-base.en.bin"), which
// come with no configuration beside them.
bool isGgmlBinary(std::string_view name) { return isBinary(name) && startsWithIgnoringCase(name, "ggml-"); }

bool isSavedModelGraph(std::string_view name) { return name == "saved_model.pb" || name == "saved_model.pbtxt"; }

}  // namespace

// "bin", "msgpack" and "npz" are left out on purpose: they need more evidence than a name, which
// FolderLook adds.
bool isWeightFileName(std::string_view name) {
  static constexpr std::array<std::string_view, 12> formats{
      "gguf", "safetensors", "ckpt", "pt", "pth", "onnx", "tflite", "mlmodel", "h5", "keras", "pdparams", "pdiparams"};
  const std::string found = extension(name);
  return std::find(formats.begin(), formats.end(), found) != formats.end();
}

// Unlike the extensions, these names are compared exactly, case included.
bool isModelConfigurationName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> configurations{
      "config.json",           "params.json",          "generation_config.json", "model_index.json",
      "tokenizer_config.json", "adapter_config.json", "preprocessor_config.json", "config_sentence_transformers.json"};
  return std::find(configurations.begin(), configurations.end(), name) != configurations.end();
}

// A "config.json" of 700 bytes and a "model.bin" of 5,000,000 bytes raise configuration_ and
// largeBinary_, which together mean weights. With a ".bin" of 20,000 bytes largeBinary_ stays
// false and the folder does not count.
void FolderLook::noteFile(std::string_view name, int64_t logicalSize) {
  const bool large = logicalSize >= largeBinaryBytes;
  weights_ = weights_ || isWeightFileName(name) || isGgmlBinary(name) || (large && isArrayContainer(name));
  configuration_ = configuration_ || isModelConfigurationName(name);
  largeBinary_ = largeBinary_ || (large && isBinary(name));
  savedModelGraph_ = savedModelGraph_ || isSavedModelGraph(name);
  largeFile_ = largeFile_ || logicalSize >= largeFileBytes;
}

void FolderLook::noteFolder(std::string_view name) { variablesFolder_ = variablesFolder_ || name == "variables"; }

// No size is known for a link, so the size conditions are dropped: a link "model.bin" counts as a
// large binary. For the same reason largeFile_ is left alone.
void FolderLook::noteLink(std::string_view name) {
  weights_ = weights_ || isWeightFileName(name) || isGgmlBinary(name) || isArrayContainer(name);
  configuration_ = configuration_ || isModelConfigurationName(name);
  largeBinary_ = largeBinary_ || isBinary(name);
  savedModelGraph_ = savedModelGraph_ || isSavedModelGraph(name);
}

}  // namespace sorvik::ModelWeights
