#include "SorvikCore/SystemJunk/ModelWeights.h"

#include <algorithm>
#include <array>
#include <string>

namespace sorvik::ModelWeights {
namespace {

// The text after the last "." in ASCII lower case; a leading dot starts a
// hidden name, not an extension.
std::string extension(std::string_view name) {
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

}  // namespace

bool isWeightFileName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> formats{"gguf", "safetensors", "ckpt",   "pt",
                                                           "pth",  "onnx",        "tflite", "mlmodel"};
  const std::string found = extension(name);
  return std::find(formats.begin(), formats.end(), found) != formats.end();
}

bool isModelConfigurationName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> configurations{
      "config.json",           "params.json",          "generation_config.json", "model_index.json",
      "tokenizer_config.json", "adapter_config.json", "preprocessor_config.json", "config_sentence_transformers.json"};
  return std::find(configurations.begin(), configurations.end(), name) != configurations.end();
}

void FolderLook::noteFile(std::string_view name, int64_t logicalSize) {
  weights_ = weights_ || isWeightFileName(name);
  configuration_ = configuration_ || isModelConfigurationName(name);
  largeBinary_ = largeBinary_ || (logicalSize >= largeBinaryBytes && isBinary(name));
}

void FolderLook::noteLink(std::string_view name) {
  weights_ = weights_ || isWeightFileName(name);
  configuration_ = configuration_ || isModelConfigurationName(name);
  largeBinary_ = largeBinary_ || isBinary(name);
}

}  // namespace sorvik::ModelWeights
