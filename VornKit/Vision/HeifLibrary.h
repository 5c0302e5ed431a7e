#pragma once
// libheif (and through it the HEVC and AV1 codecs), opened by the first HEIF
// picture read or written rather than at every start (SharedLibrary.h).
// Internal to the kit.

#include "VornKit/Platform/SharedLibrary.h"

#include <libheif/heif.h>

#define VORN_HEIF_FUNCTIONS(function)                                                                    \
  function(heif_context_alloc) function(heif_context_free)                                               \
  function(heif_context_set_max_decoding_threads) function(heif_context_read_from_memory_without_copy)   \
  function(heif_context_get_primary_image_handle) function(heif_context_get_encoder_for_format)          \
  function(heif_context_encode_image) function(heif_context_write) function(heif_image_handle_get_width) \
  function(heif_image_handle_get_height) function(heif_image_handle_has_alpha_channel)                   \
  function(heif_image_handle_release) function(heif_decode_image) function(heif_image_create)            \
  function(heif_image_add_plane) function(heif_image_get_plane) function(heif_image_get_plane_readonly)  \
  function(heif_image_get_width) function(heif_image_get_height) function(heif_image_release)            \
  function(heif_encoder_set_lossy_quality) function(heif_encoder_set_logging_level)                      \
  function(heif_encoder_release) function(heif_context_read_from_reader)                                 \
  function(heif_image_handle_get_luma_bits_per_pixel) function(heif_decoding_options_alloc)              \
  function(heif_decoding_options_free) function(heif_image_get_colorspace)                               \
  function(heif_image_get_chroma_format) function(heif_image_get_bits_per_pixel)                         \
  function(heif_image_get_bits_per_pixel_range) function(heif_image_has_channel)

namespace vorn {

struct HeifFunctions {
  VORN_HEIF_FUNCTIONS(VORN_LIBRARY_FUNCTION)

  void bind(SharedLibrary& library) { VORN_HEIF_FUNCTIONS(VORN_LIBRARY_BIND) }
};

// The process's libheif, opened by the first call, from any thread.
const LibraryFunctions<HeifFunctions>& heifLibrary();

}  // namespace vorn
