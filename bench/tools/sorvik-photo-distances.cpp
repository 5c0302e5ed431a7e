// sorvik-photo-distances [--threshold D] FOLDER: the image feature print's
// calibration report (see the description below).

#include "SorvikCore/Duplicates/SimilarPhotoFinder.h"
#include "ToolArguments.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

// Reads photo names and families from the tab-separated truth file, computes the prints on several
// threads, then does all comparing and printing on the main thread. One pass sets each copy
// against its family's original and keeps the worst case per kind. Another takes every unordered
// pair of photos, which gives the closest strangers and the counts behind precision and recall.
// The workers share the photo vector and an atomic index, so the vector must be complete before
// they start, and they must be joined before a print is read.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-photo-distances",
    .usage = "[--threshold D] FOLDER",
    .description =
        "Calibration report of the image feature print on a set that sorvik-make-photos wrote: prints\n"
        "every photo of FOLDER/photos as the similar-photo finder does, then tells, against\n"
        "FOLDER/truth.tsv,\n"
        "  - per kind of copy, the largest distance of a copy to its family's original, and how many\n"
        "    copies lie beyond the threshold;\n"
        "  - the smallest distances between photos of different families;\n"
        "  - pairwise precision and recall of \"distance at most the threshold\".\n"
        "Exits 1 when FOLDER/truth.tsv cannot be read, 2 on a usage error.\n",
    .options = {{"--threshold", ToolValue::decimal}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

// One row of the truth file. The print stays empty until a worker fills it in, and remains empty
// when none could be made, so each use has to test it first.
struct Photo {
  std::string name;
  std::string family;
  std::string kind;  // the part of the name after the family
  std::optional<vorn::VornFeaturePrint> print;
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const auto threshold = static_cast<float>(arguments.decimal("--threshold", 0.55));
  const std::string& folder = arguments.operands()[0];
  const std::string truthFile = folder + "/truth.tsv";
  std::ifstream truth(truthFile);
  if (!truth) {
    arguments.report(truthFile, std::generic_category().message(errno));
    return 1;
  }
  std::vector<Photo> photos;
  for (std::string line; std::getline(truth, line);) {
    const size_t tab = line.find('\t');
    // A line without a tab, such as a blank one, names no family and is passed over silently.
    if (tab == std::string::npos) {
      continue;
    }
    Photo photo;
    photo.name = line.substr(0, tab);
    photo.family = line.substr(tab + 1);
    // Skips the family and one separator character: "f012_original.jpg" with family "f012" starts
    // at 5 and gives "original.jpg". The minimum keeps the start inside the name, since substr
    // throws beyond its end; a name that is too short gets an empty kind.
    photo.kind = photo.name.substr(std::min(photo.name.size(), photo.family.size() + 1));
    photos.push_back(std::move(photo));
  }

  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  // Half the hardware threads, but at least one: 8 give 4 workers, while 1, or the 0 that means
  // unknown, would otherwise give none and leave every print empty.
  for (unsigned worker = 0; worker < std::max(1u, std::thread::hardware_concurrency() / 2); ++worker) {
    threads.emplace_back([&] {
      // The atomic increment hands each index to exactly one worker, so no two write the same
      // photo and no lock is needed. Each worker stops at its first index past the end: 3 photos
      // and 2 workers leave the counter at 5.
      for (size_t index = next++; index < photos.size(); index = next++) {
        photos[index].print =
            sorvik::SimilarPhotoFinder::printPhoto(folder + "/photos/" + photos[index].name, 512).print;
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }

  // The pointers refer into the photo vector, which must not grow or be reordered from here on. If
  // a family lists two originals, the later one counts.
  std::map<std::string, const Photo*> originals;
  for (const Photo& photo : photos) {
    if (!photo.print) {
      std::printf("no print: %s\n", photo.name.c_str());
    }
    if (photo.kind == "original.jpg") {
      originals[photo.family] = &photo;
    }
  }
  std::map<std::string, std::pair<float, int>> byKind;  // largest distance, copies beyond
  std::map<std::string, std::string> worstOfKind;
  for (const Photo& photo : photos) {
    const auto original = originals.find(photo.family);
    if (photo.kind == "original.jpg" || original == originals.end() || !photo.print || !original->second->print) {
      continue;
    }
    const float distance = photo.print->distance(*original->second->print);
    // A kind seen for the first time starts at distance 0 with 0 copies beyond, because the map
    // value-initialises the pair. If every copy of a kind lies at distance 0, no worst name is
    // recorded and the report shows empty parentheses.
    auto& [largest, beyond] = byKind[photo.kind];
    if (distance > largest) {
      largest = distance;
      worstOfKind[photo.kind] = photo.name;
    }
    // Strictly greater, to agree with the "at most" test of the pair pass: a distance equal to the
    // threshold is not beyond it.
    beyond += distance > threshold ? 1 : 0;
  }
  std::printf("copy to original (threshold %.3f):\n", threshold);
  for (const auto& [kind, entry] : byKind) {
    std::printf("  %-18s largest %.3f (%s), beyond %d\n", kind.c_str(), entry.first, worstOfKind[kind].c_str(),
                entry.second);
  }

  struct Pair {
    float distance;
    size_t first, second;
  };
  std::vector<Pair> between;
  long truePositives = 0, falsePositives = 0, falseNegatives = 0;
  for (size_t first = 0; first < photos.size(); ++first) {
    for (size_t second = first + 1; second < photos.size(); ++second) {
      const bool same = photos[first].family == photos[second].family;
      // A pair in which either print is missing is never joined, so within a family it counts as
      // missed and lowers recall.
      const bool joined = photos[first].print && photos[second].print &&
                          photos[first].print->distance(*photos[second].print) <= threshold;
      // Each comparison adds 0 or 1, so a pair raises at most one counter; strangers that are not
      // joined raise none.
      truePositives += same && joined;
      falsePositives += !same && joined;
      falseNegatives += same && !joined;
      if (!same && photos[first].print && photos[second].print) {
        between.push_back({photos[first].print->distance(*photos[second].print), first, second});
      }
    }
  }
  std::sort(between.begin(), between.end(), [](const Pair& left, const Pair& right) { return left.distance < right.distance; });
  std::printf("closest photos of different families:\n");
  for (size_t index = 0; index < std::min<size_t>(12, between.size()); ++index) {
    std::printf("  %.3f  %s  %s\n", between[index].distance, photos[between[index].first].name.c_str(),
                photos[between[index].second].name.c_str());
  }
  // With 8 true, 2 false and 4 missed pairs, precision is 8/10 = 0.8 and recall 8/12 = 0.6667. An
  // empty denominator yields 1.0 instead of a division by zero: nothing joined means nothing
  // joined wrongly.
  const double precision = truePositives + falsePositives > 0 ? double(truePositives) / double(truePositives + falsePositives) : 1.0;
  const double recall = truePositives + falseNegatives > 0 ? double(truePositives) / double(truePositives + falseNegatives) : 1.0;
  std::printf("pairs at most %.3f apart: precision %.4f, recall %.4f (%ld true, %ld false, %ld missed)\n", threshold,
              precision, recall, truePositives, falsePositives, falseNegatives);
  return 0;
}
