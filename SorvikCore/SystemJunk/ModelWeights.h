#pragma once
// What downloaded model weights look like inside a folder: a file named in
// one of the weight formats (".gguf", ".safetensors", ".ckpt", ".pt",
// ".pth", ".onnx", ".tflite", ".mlmodel"), or a large ".bin" beside a
// model's configuration file ("config.json", "params.json", ...). A cache
// folder holding either is a model store whatever its name: the user waited
// for that download, so it is never offered as junk to remove unasked.
// Stateless; safe from any thread.

#include <cstdint>
#include <string_view>

namespace sorvik::ModelWeights {

// A ".bin" of at least this many bytes beside a configuration counts as
// weights; smaller ones are the usual vocabulary and index files.
inline constexpr int64_t largeBinaryBytes = 1'048'576;

// Whether a file of this name holds weights by its format (the extension is
// compared without regard to ASCII case).
bool isWeightFileName(std::string_view name);

// Whether a file of this name describes a model whose weights lie beside it.
bool isModelConfigurationName(std::string_view name);

// The entries of one folder, noted one by one while a walk lists it.
class FolderLook {
 public:
  void noteFile(std::string_view name, int64_t logicalSize);
  // A link is judged by its name alone: model hubs lay out each snapshot as
  // links into a store of blobs named by their hash.
  void noteLink(std::string_view name);
  bool holdsWeights() const { return weights_ || (configuration_ && largeBinary_); }

 private:
  bool weights_ = false;
  bool configuration_ = false;
  bool largeBinary_ = false;
};

}  // namespace sorvik::ModelWeights
