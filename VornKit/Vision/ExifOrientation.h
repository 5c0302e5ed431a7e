#pragma once
// The EXIF orientation of a picture (TIFF tag 274): how its stored pixels are
// turned or mirrored against the way it is meant to be seen. Cameras and
// phones store the sensor's rows as they came and record the way the camera
// was held here instead of turning the pixels. Readers for the containers
// that carry the tag (JPEG, PNG, WebP, TIFF) and the turn that shows the
// picture upright. Nothing here throws; damaged data reads as no orientation.

#include "VornKit/Vision/VornImage.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::exifOrientation {

// The values 1...8 of the tag, named by what the viewer must do.
inline constexpr int upright = 1;
inline constexpr int mirrored = 2;           // left and right swapped
inline constexpr int upsideDown = 3;         // turned by 180°
inline constexpr int mirroredUpsideDown = 4;  // top and bottom swapped
inline constexpr int transposed = 5;         // rows and columns swapped (mirrored across the diagonal)
inline constexpr int turnClockwise = 6;      // turn 90° clockwise to see it upright
inline constexpr int transverse = 7;         // mirrored across the other diagonal
inline constexpr int turnAnticlockwise = 8;  // turn 90° anticlockwise to see it upright

// The tag of the first image directory of a TIFF structure ("II*\0" or
// "MM\0*"), as a TIFF file and an EXIF block hold it; nothing when it is
// absent or not 1...8.
std::optional<int> inTiff(std::string_view tiff);
// The tag in an EXIF block as the containers store it, with or without the
// "Exif\0\0" header in front of its TIFF structure.
std::optional<int> inExifBlock(std::string_view block);
// The tag in a JPEG's "Exif" APP1 segment, a PNG's eXIf chunk or a WebP's
// EXIF chunk; each reader looks only at the segments before the pixel data.
std::optional<int> inJpeg(std::string_view jpeg);
std::optional<int> inPng(std::string_view png);
std::optional<int> inWebp(std::string_view webp);

// The picture as it is meant to be seen: the stored pixels turned and
// mirrored as the tag says. Values outside 1...8 leave it as it is.
VornImage applied(const VornImage& stored, int orientation);
// The orientation that undoes `orientation`: storing applied(picture,
// inverse(o)) with the tag o shows `picture` upright.
int inverse(int orientation);

// The JPEG with an "Exif" APP1 segment holding only the orientation tag,
// placed right after the start-of-image marker; its pixels are not touched.
std::string jpegWithOrientation(std::string_view jpeg, int orientation);

}  // namespace vorn::exifOrientation
