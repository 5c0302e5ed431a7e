// The disk maps at the size of a real home: a seeded tree of about a
// million nodes with sorvik-make-tree's shape and size spread (folders of
// 2 to 25 files over up to 8 subfolders, sizes over five orders of
// magnitude), built in memory as a scan builds it. Measured: the sunburst's
// layout of the root, a layout-cache hit, a hit test over the full sector
// list, the treemap's layout, and the paint of both maps at 1320 x 840 into
// an offscreen raster image (the median and the 90th percentile of 100
// frames, with and without a hovered node).

#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/SunburstLayoutCache.h"
#include "SorvikApp/Views/TreemapDiskMapView.h"
#include "SorvikApp/Views/TreemapLayoutCache.h"
#include "SorvikCore/Models/DiskTreeBuilder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace sorvik;

std::mt19937_64 generator(20261213);

long uniform(long low, long high) { return std::uniform_int_distribution<long>(low, high)(generator); }

long fileSize() {
  const double roll = std::uniform_real_distribution<double>(0, 1)(generator);
  if (roll < 0.05) return 0;
  if (roll < 0.60) return uniform(1, 4096);
  if (roll < 0.90) return uniform(4097, 65535);
  if (roll < 0.99) return uniform(65536, 4 << 20);
  return uniform(4 << 20, 300L << 20);
}

struct Made {
  DiskNodeRecord record;
  long nodes;
};

// About `budget` nodes below a folder named `name`: 2 to 25 files of its
// own, the rest split over subfolders by random weights (many at the top,
// where a home has its dozen user folders, fewer further down).
Made makeFolder(DiskTreeBuilder& builder, const std::string& name, long budget, int depth) {
  std::vector<DiskNodeRecord> children;
  int64_t allocated = 0;
  int64_t logical = 0;
  int64_t files = 0;
  long nodes = 1;
  const long direct = std::min(budget, depth >= 9 ? budget : uniform(2, 25));
  for (long index = 0; index < direct; ++index) {
    const int64_t size = fileSize();
    const int64_t blocks = (size + 4095) / 4096 * 4096;
    children.push_back(builder.file("file-" + std::to_string(index) + ".dat", blocks, size, std::nullopt));
    allocated += blocks;
    logical += size;
    files += 1;
    nodes += 1;
  }
  const long rest = budget - direct;
  if (rest > 0) {
    const long folders = std::min<long>(rest, depth == 0 ? 16 : depth < 3 ? uniform(4, 20) : uniform(1, 8));
    std::vector<double> weights;
    double sum = 0;
    for (long index = 0; index < folders; ++index) {
      // Heavy-tailed shares, as folder sizes are.
      const double weight = std::exp(std::normal_distribution<double>(0, 1.2)(generator));
      weights.push_back(weight);
      sum += weight;
    }
    for (long index = 0; index < folders; ++index) {
      const long share = std::max<long>(1, static_cast<long>(static_cast<double>(rest) * weights[index] / sum));
      const Made made = makeFolder(builder, "folder-" + std::to_string(depth) + "-" + std::to_string(index),
                                   share - 1, depth + 1);
      children.push_back(made.record);
      allocated += made.record.allocatedSize;
      logical += made.record.logicalSize;
      files += made.record.fileCount;
      nodes += made.nodes;
    }
  }
  std::stable_sort(children.begin(), children.end(), recordSortsBefore);
  return {builder.folder(name, allocated, logical, files, std::nullopt, children), nodes};
}

struct Tree {
  DiskNode root;
  long nodes;
};

const Tree& homeTree() {
  static const Tree tree = [] {
    DiskTreeBuilder builder;
    const Made made = makeFolder(builder, "home", 1'000'000, 0);
    return Tree{builder.finish(made.record, "/home/user"), made.nodes};
  }();
  return tree;
}

void BM_SunburstLayoutOfTheRoot(benchmark::State& state) {
  const Tree& tree = homeTree();
  size_t segments = 0;
  for (auto _ : state) {
    const std::vector<SunburstSegment> built = SunburstLayoutCache::buildSegments(tree.root);
    segments = built.size();
    benchmark::DoNotOptimize(built.data());
  }
  state.counters["nodes"] = static_cast<double>(tree.nodes);
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_SunburstLayoutOfTheRoot)->Unit(benchmark::kMillisecond);

void BM_SunburstLayoutCacheHit(benchmark::State& state) {
  const Tree& tree = homeTree();
  SunburstLayoutCache cache;
  cache.segments(tree.root);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&cache.segments(tree.root));
  }
  state.counters["builds"] = static_cast<double>(cache.builds());
}
BENCHMARK(BM_SunburstLayoutCacheHit)->Unit(benchmark::kNanosecond);

// Points spread over the whole canvas; the last kind misses every sector,
// so the test reads the whole list.
void BM_SunburstHitTest(benchmark::State& state) {
  const Tree& tree = homeTree();
  const std::vector<SunburstSegment> segments = SunburstLayoutCache::buildSegments(tree.root);
  const SunburstGeometry geometry = SunburstGeometry::forSize(1320, 840);
  std::vector<std::pair<double, double>> points;
  std::mt19937 random(5);
  for (int index = 0; index < 4096; ++index) {
    points.emplace_back(std::uniform_real_distribution<double>(0, 1320)(random),
                        std::uniform_real_distribution<double>(0, 840)(random));
  }
  const bool missing = state.range(0) == 1;
  size_t next = 0;
  for (auto _ : state) {
    const auto& [x, y] = points[next++ & 4095];
    // Beyond the outer ring, inside the canvas: no sector holds it.
    const SunburstHit hit = missing ? geometry.hitTest(segments, geometry.centerX + geometry.radius * 0.97,
                                                       geometry.centerY + (y - 420) * 0.01)
                                    : geometry.hitTest(segments, x, y);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_SunburstHitTest)->Arg(0)->Arg(1)->ArgNames({"miss"})->Unit(benchmark::kNanosecond);

// The most sectors the layout can give: 149 folders of 3 folders of one
// folder, each just wide enough for its ring (1043 sectors).
void BM_SunburstHitTestCrowded(benchmark::State& state) {
  std::vector<DiskNode> top;
  for (int index = 0; index < 149; ++index) {
    const std::string path = "/c/" + std::to_string(index);
    std::vector<DiskNode> middle;
    for (int below = 0; below < 3; ++below) {
      const std::string inner = path + "/" + std::to_string(below);
      DiskNode leaf(std::nullopt, "l", inner + "/l", false, 100, 100, 1);
      middle.emplace_back(std::nullopt, std::to_string(below), inner, true, 100, 100, 1, std::vector<DiskNode>{leaf});
    }
    top.emplace_back(std::nullopt, std::to_string(index), path, true, 300, 300, 3, std::move(middle));
  }
  const DiskNode root(std::nullopt, "c", "/c", true, 149 * 300, 149 * 300, 447, std::move(top));
  const std::vector<SunburstSegment> segments = SunburstLayoutCache::buildSegments(root);
  const SunburstGeometry geometry = SunburstGeometry::forSize(1320, 840);
  std::vector<std::pair<double, double>> points;
  std::mt19937 random(9);
  for (int index = 0; index < 4096; ++index) {
    points.emplace_back(std::uniform_real_distribution<double>(0, 1320)(random),
                        std::uniform_real_distribution<double>(0, 840)(random));
  }
  const bool missing = state.range(0) == 1;
  size_t next = 0;
  for (auto _ : state) {
    const auto& [x, y] = points[next++ & 4095];
    const SunburstHit hit = missing ? geometry.hitTest(segments, geometry.centerX + geometry.radius * 0.97,
                                                       geometry.centerY + (y - 420) * 0.01)
                                    : geometry.hitTest(segments, x, y);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_SunburstHitTestCrowded)->Arg(0)->Arg(1)->ArgNames({"miss"})->Unit(benchmark::kNanosecond);

void BM_TreemapLayoutOfTheRoot(benchmark::State& state) {
  const Tree& tree = homeTree();
  for (auto _ : state) {
    TreemapLayoutCache cache;
    benchmark::DoNotOptimize(cache.tiles(tree.root, 1320, 840).data());
  }
}
BENCHMARK(BM_TreemapLayoutOfTheRoot)->Unit(benchmark::kMicrosecond);

// 100 frames of `widget` into one raster image; the median and the 90th
// percentile in milliseconds.
void paintFrames(benchmark::State& state, QWidget& widget) {
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> frames;
  for (auto _ : state) {
    frames.clear();
    for (int frame = 0; frame < 100; ++frame) {
      image.fill(Qt::transparent);
      const auto start = std::chrono::steady_clock::now();
      widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
}

// Until the canvas's sectors' pictures, drawn on a worker, have come back.
void awaitPictures(SunburstInteractiveCanvas& canvas) {
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  while (!canvas.isPictureCurrent()) {
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
}

void BM_SunburstPaint(benchmark::State& state) {
  const Tree& tree = homeTree();
  DiskHoverMonitor monitor;
  SunburstLayoutCache cache;
  cache.segments(tree.root);
  SunburstInteractiveCanvas canvas(monitor);
  canvas.resize(1320, 840);
  canvas.setContent(tree.root, cache.sharedSegments(), true, vorn::VornLanguage::en);
  if (state.range(0) == 1) {
    monitor.setHovered(cache.cachedSegments().front().id);
  }
  awaitPictures(canvas);
  paintFrames(state, canvas);
  state.counters["segments"] = static_cast<double>(cache.cachedSegments().size());
}
// The first frame of a folder on the GUI thread: its sectors' picture is
// drawn on a worker (the frame shows none), or taken from the last canvas.
void BM_SunburstFirstPaint(benchmark::State& state) {
  const Tree& tree = homeTree();
  DiskHoverMonitor monitor;
  SunburstLayoutCache cache;
  cache.segments(tree.root);
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> frames;
  for (auto _ : state) {
    for (int frame = 0; frame < 100; ++frame) {
      SunburstInteractiveCanvas canvas(monitor);
      canvas.resize(1320, 840);
      canvas.setContent(tree.root, cache.sharedSegments(), true, vorn::VornLanguage::en);
      image.fill(Qt::transparent);
      const auto start = std::chrono::steady_clock::now();
      canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  // The pictures the canvases asked for end before the next benchmark.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
}
BENCHMARK(BM_SunburstFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

// The worker's part of a folder's first frame: its sectors' resting picture.
void BM_SunburstPictureOnAWorker(benchmark::State& state) {
  const Tree& tree = homeTree();
  SunburstLayoutCache cache;
  cache.segments(tree.root);
  auto sectors = std::make_shared<std::vector<SunburstSectorShape>>();
  for (const SunburstSegment& segment : cache.cachedSegments()) {
    sectors->push_back({segment.startRad, segment.endRad, segment.innerRatio, segment.outerRatio, segment.color});
  }
  const SunburstLayerOrder order{sectors, SunburstGeometry::forSize(1320, 840), QSize(1320, 840), 1.0, 1.0};
  const std::atomic<bool> dropped(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(drawSunburstLayer(order, dropped).constBits());
  }
  state.counters["segments"] = static_cast<double>(sectors->size());
}
BENCHMARK(BM_SunburstPictureOnAWorker)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SunburstPaint)->Arg(0)->Arg(1)->ArgNames({"hovered"})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TreemapPaint(benchmark::State& state) {
  const Tree& tree = homeTree();
  DiskHoverMonitor monitor;
  TreemapLayoutCache cache;
  TreemapInteractiveCanvas canvas(monitor, cache);
  canvas.resize(1320, 840);
  canvas.setActiveNode(tree.root);
  if (state.range(0) == 1) {
    monitor.setHovered(canvas.tiles().front().id);
  }
  paintFrames(state, canvas);
  state.counters["tiles"] = static_cast<double>(canvas.tiles().size());
}
BENCHMARK(BM_TreemapPaint)->Arg(0)->Arg(1)->ArgNames({"hovered"})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  // SORVIK_SERIAL_RASTER=1: Qt's raster engine fills on this thread only
  // (it hands large spans to the global thread pool otherwise).
  if (const char* serial = std::getenv("SORVIK_SERIAL_RASTER"); serial != nullptr && *serial == '1') {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
