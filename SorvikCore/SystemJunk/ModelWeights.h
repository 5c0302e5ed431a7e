#pragma once
// What downloaded model weights look like inside a folder: a file named in
// one of the weight formats (".gguf", ".safetensors", ".ckpt", ".pt",
// ".pth", ".onnx", ".tflite", ".mlmodel", Keras's ".h5" and ".keras",
// PaddlePaddle's ".pdparams" and ".pdiparams"), a "ggml-" ".bin", a large
// ".msgpack" or ".npz", a large ".bin" beside a model's configuration file
// ("config.json", "params.json", ...), or a saved model ("saved_model.pb"
// beside its "variables" folder). A cache folder holding any of them is a
// model store whatever its name: the user waited for that download, so it
// is never offered as junk to remove unasked. Neither is a cache holding
// one file of `largeFileBytes` or more that no format names: it may be
// weights of a format not listed here.
// Stateless; safe from any thread.

#include <cstdint>
#include <string_view>

namespace sorvik::ModelWeights {

// A ".bin", ".msgpack" or ".npz" of at least this many bytes counts as
// weights (a ".bin" only beside a configuration); smaller ones are the
// usual vocabulary, index and state files.
inline constexpr int64_t largeBinaryBytes = 1'048'576;

// One file this large, of whatever format, keeps its cache out of the
// pre-selection.
inline constexpr int64_t largeFileBytes = 100'000'000;

// Whether a file of this name holds weights by its format (the extension is
// compared without regard to ASCII case).
bool isWeightFileName(std::string_view name);

// Whether a file of this name describes a model whose weights lie beside it.
bool isModelConfigurationName(std::string_view name);

// The entries of one folder, noted one by one while a walk lists it.
class FolderLook {
 public:
  void noteFile(std::string_view name, int64_t logicalSize);
  void noteFolder(std::string_view name);
  // A link is judged by its name alone: model hubs lay out each snapshot as
  // links into a store of blobs named by their hash.
  void noteLink(std::string_view name);
  bool holdsWeights() const {
    return weights_ || (configuration_ && largeBinary_) || (savedModelGraph_ && variablesFolder_);
  }
  // Whether one file noted was of `largeFileBytes` or more.
  bool holdsLargeFile() const { return largeFile_; }

 private:
  bool weights_ = false;
  bool configuration_ = false;
  bool largeBinary_ = false;
  bool savedModelGraph_ = false;
  bool variablesFolder_ = false;
  bool largeFile_ = false;
};

}  // namespace sorvik::ModelWeights
