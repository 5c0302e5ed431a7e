// sorvik-make-photos [--seed N] FOLDER: writes a seeded test set for the
// similar-photo finder (see the description below).

#include "ToolArguments.h"

#include "VornKit/Vision/ExifOrientation.h"
#include "VornKit/Vision/VornImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

// Exactly one operand is asked for, the folder that main takes as operands()[0]; --seed may be
// left out, and main then uses 19.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-make-photos",
    .usage = "[--seed N] FOLDER",
    .description =
        "Writes a seeded, repeatable test set for the similar-photo finder into\n"
        "FOLDER/photos, with the answer in FOLDER/truth.tsv (one line per file: its\n"
        "path below FOLDER/photos, a tab, its family).\n"
        "\n"
        "Each family starts from one freely licensed picture that Debian ships as a\n"
        "desktop background (25 photographs and 22 drawn pictures, from the\n"
        "packages that `scripts/install-deps bench` installs), cut to a camera's\n"
        "aspect and scaled to a camera's size (12 or 24 megapixels) with a little\n"
        "sensor grain. The family holds that original and nine copies, each of\n"
        "which the finder should join to it:\n"
        "  original.jpg      the camera file (quality 92)\n"
        "  resized.jpg       1600 pixels on the longer side\n"
        "  recompressed.jpg  quality 40\n"
        "  cropped.jpg       5 to 10 % of each side cut away, split at random between its two edges\n"
        "  brighter.jpg      every channel raised by 15 % of full scale\n"
        "  darker.jpg        every channel lowered by 15 % of full scale\n"
        "  rotated.jpg       pixels stored turned, with the EXIF orientation that turns them back\n"
        "  converted.png     2048 pixels, lossless\n"
        "  converted.webp    quality 80\n"
        "  converted.heic    as a phone writes it (12 megapixels at most, quality 60)\n"
        "Distinct families of the same kind of scene (lakes at dusk, flowers, leaves\n"
        "and grass) are the finder's hard cases: they must stay apart.\n",
    .options = {{"--seed", ToolValue::amount}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

using vorn::VornImage;
namespace fs = std::filesystem;

// The position in this table is the family's identity: it gives the name (f00 to f46 for the 47
// entries), goes into the random seed, and picks the camera size through index % 4. Inserting or
// moving an entry therefore changes the pictures of the families after it, even with the same
// seed, while appending at the end leaves the existing ones as they were.
const char* const sources[] = {
    // Photographs.
    "/usr/share/wallpapers/BytheWater/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/ColdRipple/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/ColorfulCups/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/DarkestHour/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/EveningGlow/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/FallenLeaf/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/Grey/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/Kite/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/OneStandsOut/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/Shell/contents/images/5120x2880.jpg",
    "/usr/share/wallpapers/summer_1am/contents/images/2560x1600.jpg",
    "/usr/share/backgrounds/mate/nature/Aqua.jpg",
    "/usr/share/backgrounds/mate/nature/Blinds.jpg",
    "/usr/share/backgrounds/mate/nature/Dune.jpg",
    "/usr/share/backgrounds/mate/nature/FreshFlower.jpg",
    "/usr/share/backgrounds/mate/nature/Garden.jpg",
    "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg",
    "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
    "/usr/share/backgrounds/mate/nature/RainDrops.jpg",
    "/usr/share/backgrounds/mate/nature/Storm.jpg",
    "/usr/share/backgrounds/mate/nature/TwoWings.jpg",
    "/usr/share/backgrounds/mate/nature/Wood.jpg",
    "/usr/share/backgrounds/mate/nature/YellowFlower.jpg",
    "/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg",
    // Drawn pictures.
    "/usr/share/wallpapers/Altai/contents/images/5120x2880.png",
    "/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/Canopee/contents/images/3840x2160.png",
    "/usr/share/wallpapers/Cascade/contents/images/3840x2160.png",
    "/usr/share/wallpapers/Cluster/contents/images/3840x2160.png",
    "/usr/share/wallpapers/Elarun/contents/images/2560x1600.png",
    "/usr/share/wallpapers/Flow/contents/images/5120x2880.jpg",
    "/usr/share/wallpapers/FlyingKonqui/contents/images/2560x1600.png",
    "/usr/share/wallpapers/Honeywave/contents/images/5120x2880.jpg",
    "/usr/share/wallpapers/IceCold/contents/images/5120x2880.png",
    "/usr/share/wallpapers/Kay/contents/images/5120x2880.png",
    "/usr/share/wallpapers/Kokkini/contents/images/3840x2160.png",
    "/usr/share/wallpapers/MilkyWay/contents/images/5120x2880.png",
    "/usr/share/wallpapers/Opal/contents/images/3840x2160.png",
    "/usr/share/wallpapers/PastelHills/contents/images/3200x2000.jpg",
    "/usr/share/wallpapers/Patak/contents/images/5120x2880.png",
    "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg",
    "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg",
    "/usr/share/backgrounds/mate/abstract/Elephants.jpg",
    "/usr/share/backgrounds/Fossa_by_Jasper_Roks.jpg",
    "/usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg",
    "/usr/share/backgrounds/Painting-Colors_by__herobrine7gamer.jpg",
};

// Bilinear: a camera-sized picture from a smaller source without the blocks
// a box filter leaves when it enlarges.
VornImage enlarged(const VornImage& source, int width, int height) {
  VornImage result(width, height);
  for (int y = 0; y < height; ++y) {
    // Maps the centre of an output row to a source row; the half-pixel terms keep the picture from
    // shifting. Enlarging 1600 rows to 4000, row 3 gives 3.5 * 0.4 - 0.5 = 0.9, that is 10 % of
    // row 0 and 90 % of row 1. Row 0 gives -0.3, which the clamp lifts to 0.
    const double sy = std::clamp((y + 0.5) * source.height / height - 0.5, 0.0, source.height - 1.0);
    // On the last source row y1 falls back to y0, so the blend reads the same row twice and does
    // not step past the picture.
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, source.height - 1);
    const double fy = sy - y0;
    for (int x = 0; x < width; ++x) {
      const double sx = std::clamp((x + 0.5) * source.width / width - 0.5, 0.0, source.width - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, source.width - 1);
      const double fx = sx - x0;
      uint8_t* out = result.pixel(x, y);
      for (int channel = 0; channel < 3; ++channel) {
        const double top = source.pixel(x0, y0)[channel] * (1 - fx) + source.pixel(x1, y0)[channel] * fx;
        const double bottom = source.pixel(x0, y1)[channel] * (1 - fx) + source.pixel(x1, y1)[channel] * fx;
        // The weights sum to 1, so the blend stays between the four source values and needs no
        // clamp before it is narrowed to a byte.
        out[channel] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
      out[3] = 255;
    }
  }
  return result;
}

// The source cut to the camera's aspect about its centre, then brought to the
// camera's size, with sensor grain.
VornImage cameraPicture(const VornImage& source, int width, int height, std::mt19937& random) {
  const double aspect = static_cast<double>(width) / height;
  int cutWidth = source.width, cutHeight = source.height;
  // Just one dimension is cut. A 2560x1600 source is wider (1.6) than a 4032x3024 camera (1.333),
  // so it keeps its 1600 rows and becomes 2133 columns wide, starting at column (2560 - 2133) / 2
  // = 213. A source narrower than the camera loses rows instead.
  if (static_cast<double>(source.width) / source.height > aspect) {
    cutWidth = static_cast<int>(std::lround(source.height * aspect));
  } else {
    cutHeight = static_cast<int>(std::lround(source.width / aspect));
  }
  const VornImage cut =
      source.cropped((source.width - cutWidth) / 2, (source.height - cutHeight) / 2, cutWidth, cutHeight);
  // After the cut both pictures have the same aspect up to rounding, so comparing the widths
  // settles whether to shrink or enlarge. A 5120x2880 source cut to 4:3 is 3840 wide, still less
  // than 4032, and is enlarged.
  VornImage picture = cut.width >= width ? cut.resized(width, height) : enlarged(cut, width, height);
  std::normal_distribution<double> grain(0.0, 2.5);
  for (size_t offset = 0; offset < picture.rgba.size(); offset += 4) {
    // One noise value serves all three channels of a pixel, so the grain changes brightness and
    // not hue. The draws come from the family's generator, before the crop and the turn are drawn
    // from it, so a change in how many are taken here changes those copies too.
    const double noise = grain(random);
    for (int channel = 0; channel < 3; ++channel) {
      // The clamp must come before the cast: 254 plus a noise of 3 is 257, which would wrap to 1
      // and leave a black speck in a white area.
      picture.rgba[offset + channel] =
          static_cast<uint8_t>(std::clamp(std::lround(picture.rgba[offset + channel] + noise), 0L, 255L));
    }
  }
  return picture;
}

// A negative number of levels darkens. Values are cut off at 0 and 255, so highlights or shadows
// lose detail: 230 raised by 38 stays at 255. The alpha byte is left alone.
VornImage brightnessShifted(const VornImage& image, int levels) {
  VornImage result = image;
  for (size_t offset = 0; offset < result.rgba.size(); offset += 4) {
    for (int channel = 0; channel < 3; ++channel) {
      result.rgba[offset + channel] = static_cast<uint8_t>(std::clamp(result.rgba[offset + channel] + levels, 0, 255));
    }
  }
  return result;
}

bool writeFile(const fs::path& path, const std::string& bytes) {
  // Empty input is refused before the file is opened, so no zero-length picture is created and
  // main counts the file as failed.
  if (bytes.empty()) {
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The encoded copies of one family, kept in memory between makeFamily and the worker that writes
// them out.
struct Family {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // file name, bytes
};

// Builds the ten files of one family in memory. The result depends on nothing but the index, the
// source and the seed, so it does not matter which thread runs it or when.
Family makeFamily(size_t index, const VornImage& source, uint32_t seed) {
  // Each family has its own generator. The factor is larger than the number of families, so
  // neighbouring seeds share no family seed: seed 19 uses 150461 to 150507, and seed 20 starts at
  // 158380. Unsigned overflow for big seeds simply wraps.
  std::mt19937 random(seed * 7919u + static_cast<uint32_t>(index));
  const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  // Every fourth family comes from a 24-megapixel camera, the others from a 12-megapixel phone.
  const bool large = index % 4 == 0;
  // The two sizes also differ in aspect, 3:2 for 6000x4000 and 4:3 for 4032x3024, so the families
  // are cut differently as well. Indexes 0, 4, ... 44 make 12 large families out of 47.
  const VornImage original = cameraPicture(source, large ? 6000 : 4032, large ? 4000 : 3024, random);
  const VornImage working = original.scaledToFit(3000);  // the size most copies are made from

  Family family;
  char name[16];
  // Two digits keep the names in numeric order when sorted. The name must stay free of hyphens,
  // because main finds the family again by cutting the file name at its first one.
  std::snprintf(name, sizeof name, "f%02zu", index);
  family.name = name;
  const auto add = [&](const char* file, std::string bytes) {
    family.files.emplace_back(family.name + "-" + file, std::move(bytes));
  };
  add("original.jpg", original.encodedJpeg(92));
  add("resized.jpg", original.scaledToFit(1600).encodedJpeg(85));
  add("recompressed.jpg", working.encodedJpeg(40));

  // These draws are separate declarators, so they happen in the written order. Moved into a call's
  // argument list, their order would be up to the compiler and the same seed could give other
  // crops.
  const double cutX = uniform(0.05, 0.10), cutY = uniform(0.05, 0.10);
  const double leftShare = uniform(0, 1), topShare = uniform(0, 1);
  // The width removed in total, then split between the edges. With a working width of 3000, a cutX
  // of 0.0625 removes 187 columns; a leftShare of 0.5 takes 93 from the left, and the remaining 94
  // go on the right, leaving 2813.
  const int cutWidth = static_cast<int>(working.width * cutX), cutHeight = static_cast<int>(working.height * cutY);
  add("cropped.jpg", working
                         .cropped(static_cast<int>(cutWidth * leftShare), static_cast<int>(cutHeight * topShare),
                                  working.width - cutWidth, working.height - cutHeight)
                         .encodedJpeg(88));
  // 0.15 * 255 is 38.25, rounded to 38 levels; the darker copy uses the same number with its sign
  // turned.
  const int shift = static_cast<int>(std::lround(0.15 * 255));
  add("brighter.jpg", brightnessShifted(working, shift).encodedJpeg(88));
  add("darker.jpg", brightnessShifted(working, -shift).encodedJpeg(88));

  namespace exif = vorn::exifOrientation;
  const int turns[] = {exif::turnClockwise, exif::turnAnticlockwise, exif::upsideDown};
  const int orientation = turns[std::uniform_int_distribution<int>(0, 2)(random)];
  // The pixels are turned by the inverse of the orientation written into the file. The inverse
  // matters for the two quarter turns: applying the orientation itself would leave the shown
  // picture upside down, whereas a half turn is its own inverse.
  const VornImage stored = exif::applied(original.scaledToFit(4032), exif::inverse(orientation));
  add("rotated.jpg", exif::jpegWithOrientation(stored.encodedJpeg(90), orientation));

  add("converted.png", original.scaledToFit(2048).encodedPng());
  add("converted.webp", working.encodedWebp(80));
  add("converted.heic", original.scaledToFit(4032).encodedHeic(60));
  return family;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const auto seed = static_cast<uint32_t>(arguments.integer("--seed", 19));
  const std::string& folder = arguments.operands()[0];
  // All sources are checked before anything is written, so a missing package ends the run at once
  // and not after minutes of encoding.
  for (const char* source : sources) {
    if (!fs::exists(source)) {
      std::fprintf(stderr, "sorvik-make-photos: %s is missing; run scripts/install-deps bench\n", source);
      return 1;
    }
  }
  const fs::path photos = fs::path(folder) / "photos";
  fs::create_directories(photos);

  const size_t count = std::size(sources);
  // Sized in full beforehand: each worker then assigns to its own element without a lock, and the
  // vector does not reallocate under the others.
  std::vector<Family> families(count);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex output;
  // hardware_concurrency may return 0 when the number is unknown, hence the minimum of one. Memory
  // grows with the workers, as each holds whole pictures: one 6000x4000 original alone is 96 MB in
  // RGBA.
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency() / 2);
  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&] {
      // The atomic increment hands each index to exactly one worker, so a slow family does not
      // hold up the rest.
      for (size_t index = next++; index < count; index = next++) {
        const auto source = VornImage::load(sources[index]);
        if (!source) {
          const std::lock_guard lock(output);
          std::fprintf(stderr, "sorvik-make-photos: cannot decode %s\n", sources[index]);
          // A failure is recorded and the worker goes on, so one run reports all the sources that
          // cannot be decoded. Main turns the flag into exit code 1 after the join.
          failed = true;
          continue;
        }
        families[index] = makeFamily(index, *source, seed);
        for (const auto& [name, bytes] : families[index].files) {
          if (!writeFile(photos / name, bytes)) {
            const std::lock_guard lock(output);
            std::fprintf(stderr, "sorvik-make-photos: cannot write %s\n", name.c_str());
            failed = true;
          }
        }
        families[index].files.clear();  // the bytes are on disk; keep only the names below
        families[index].files.shrink_to_fit();
      }
    });
  }
  // The threads use main's locals by reference, so they must be joined before those go away and
  // before the flag is read.
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Leaving here means that truth.tsv is not written for an incomplete set.
  if (failed) {
    return 1;
  }
  std::ofstream truth(fs::path(folder) / "truth.tsv");
  size_t files = 0;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(photos)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator has no defined order; sorting makes truth.tsv come out the same from run
  // to run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // The family is the part before the first hyphen: f03-cropped.jpg gives f03.
    truth << name << '\t' << name.substr(0, name.find('-')) << '\n';
    ++files;
  }
  std::printf("%zu families, %zu photos in %s\n", count, files, photos.c_str());
  return 0;
}
