// The disk maps at the size of a real home: a seeded tree of about a
// million nodes with sorvik-make-tree's shape and size spread (folders of
// 2 to 25 files over up to 8 subfolders, sizes over five orders of
// magnitude), built in memory as a scan builds it. Measured: the sunburst's
// layout of the root, a layout-cache hit, a hit test over the full sector
// list, the treemap's layout, and the paint of both maps at 1320 x 840 into
// an offscreen raster image: the frames that draw (a folder's first map, with
// its sectors' picture drawn on the worker, and the frame of a new hovered
// node) as well as the repaints of an unchanged map, each the median and
// the 90th percentile; a drill (a folder opened and its map drawn, then the
// parent again) and a hover change (the pointer from one sector or tile to
// the next), each to the end of the frame that shows it.

#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"
#include "SorvikApp/Views/DiskMap/TreemapLayoutCache.h"
#include "SorvikCore/Models/DiskTreeBuilder.h"
#include "VornKit/Design/VornBackgroundWork.h"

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

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median and the 90th percentile of `times` as the counters
// `<prefix>median_ms` and `<prefix>p90_ms`.
void countTimes(benchmark::State& state, std::vector<double> times, const std::string& prefix = "") {
  if (times.empty()) {
    return;
  }
  std::sort(times.begin(), times.end());
  state.counters[prefix + "median_ms"] = times[times.size() / 2];
  state.counters[prefix + "p90_ms"] = times[times.size() * 9 / 10];
}

// One frame of `widget` into `image`, in milliseconds.
double renderFrame(QWidget& widget, QImage& image) {
  image.fill(Qt::transparent);
  const auto start = std::chrono::steady_clock::now();
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return millisecondsSince(start);
}

// 100 repaints of `widget`, its map unchanged; the median and the 90th
// percentile in milliseconds.
void paintFrames(benchmark::State& state, QWidget& widget) {
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> frames;
  for (auto _ : state) {
    frames.clear();
    for (int frame = 0; frame < 100; ++frame) {
      frames.push_back(renderFrame(widget, image));
    }
  }
  countTimes(state, frames, "repaint_");
}

// Frames of the canvas, as the window asks for them, until one laid down the
// pictures of its present sectors (drawn on a worker, which hands them back
// through the event loop); the time to the end of that frame in
// milliseconds, from `start`.
double drawUntilCurrent(SunburstInteractiveCanvas& canvas, QImage& image,
                        std::chrono::steady_clock::time_point start) {
  for (;;) {
    const bool current = canvas.isPictureCurrent();
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (current) {
      return millisecondsSince(start);
    }
    vorn::backgroundWork::pool().waitForDone();
    QCoreApplication::processEvents();
  }
}

// The folder a drill opens: the root's largest (its children are sorted
// largest first).
DiskNode largestFolder(const DiskNode& root) {
  for (const DiskNode child : root.children()) {
    if (child.isDirectory()) {
      return child;
    }
  }
  return root;
}

// The sectors' ids a hover goes over: every top-ring sector but the first.
std::vector<std::string> topRingIDs(const std::vector<SunburstSegment>& segments) {
  std::vector<std::string> ids;
  for (const SunburstSegment& segment : segments) {
    if (segment.depth == 0) {
      ids.push_back(segment.id);
    }
  }
  return ids;
}

// A folder's first frames (its picture drawn on the worker, then laid down)
// and then the repaints of the same map. The first figure is the frame a
// user waits for; the repaints' are what every later frame costs.
void BM_SunburstPaint(benchmark::State& state) {
  const Tree& tree = homeTree();
  const bool hovered = state.range(0) == 1;
  DiskHoverMonitor monitor;
  SunburstLayoutCache cache;
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> draws;
  const DiskNode folders[] = {tree.root, largestFolder(tree.root)};
  // Ten first frames, each of a folder other than the last (a canvas keeps
  // the last picture any canvas drew and would not draw it again).
  for (int draw = 0; draw < 10; ++draw) {
    const DiskNode& folder = folders[draw % 2];
    SunburstInteractiveCanvas canvas(monitor);
    canvas.resize(1320, 840);
    const auto start = std::chrono::steady_clock::now();
    cache.segments(folder);
    canvas.setContent(folder, cache.sharedSegments(), true, vorn::VornLanguage::en);
    monitor.setHovered(hovered ? std::optional(cache.cachedSegments().front().id) : std::nullopt);
    draws.push_back(drawUntilCurrent(canvas, image, start));
  }
  SunburstInteractiveCanvas canvas(monitor);
  canvas.resize(1320, 840);
  canvas.setContent(tree.root, std::make_shared<const std::vector<SunburstSegment>>(cache.segments(tree.root)), true,
                    vorn::VornLanguage::en);
  monitor.setHovered(hovered ? std::optional(cache.cachedSegments().front().id) : std::nullopt);
  drawUntilCurrent(canvas, image, std::chrono::steady_clock::now());
  paintFrames(state, canvas);
  countTimes(state, draws, "draw_");
  state.counters["segments"] = static_cast<double>(cache.cachedSegments().size());
}

// A drill as the panel makes it, on the GUI thread and the worker: the
// folder's sectors laid out, handed to the canvas, and frames until the one
// that shows its picture; then the hub's click back to the parent, the same
// way. A drill clears the hovered node, so only the resting picture is
// wanted.
void BM_SunburstDrill(benchmark::State& state) {
  const Tree& tree = homeTree();
  DiskHoverMonitor monitor;
  SunburstLayoutCache cache;
  SunburstInteractiveCanvas canvas(monitor);
  canvas.resize(1320, 840);
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  const auto show = [&](const DiskNode& folder) {
    const auto start = std::chrono::steady_clock::now();
    cache.segments(folder);
    canvas.setContent(folder, cache.sharedSegments(), true, vorn::VornLanguage::en);
    return drawUntilCurrent(canvas, image, start);
  };
  show(tree.root);
  const DiskNode inner = largestFolder(tree.root);
  std::vector<double> into;
  std::vector<double> up;
  for (auto _ : state) {
    into.push_back(show(inner));
    up.push_back(show(tree.root));
  }
  countTimes(state, into, "into_");
  countTimes(state, up, "up_");
}
BENCHMARK(BM_SunburstDrill)->Iterations(20)->Unit(benchmark::kMillisecond);

// The pointer from one top-ring sector to the next: the monitor's new id and
// the frame that shows it lit (the dimmed picture is there from the first
// hover, which is counted on its own).
void BM_SunburstHoverChange(benchmark::State& state) {
  const Tree& tree = homeTree();
  DiskHoverMonitor monitor;
  SunburstLayoutCache cache;
  SunburstInteractiveCanvas canvas(monitor);
  canvas.resize(1320, 840);
  canvas.setContent(tree.root, std::make_shared<const std::vector<SunburstSegment>>(cache.segments(tree.root)), true,
                    vorn::VornLanguage::en);
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  drawUntilCurrent(canvas, image, std::chrono::steady_clock::now());
  const std::vector<std::string> ids = topRingIDs(cache.cachedSegments());
  const auto firstStart = std::chrono::steady_clock::now();
  monitor.setHovered(ids.front());
  const double first = drawUntilCurrent(canvas, image, firstStart);
  std::vector<double> changes;
  size_t next = 1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    monitor.setHovered(ids[next++ % ids.size()]);
    changes.push_back(drawUntilCurrent(canvas, image, start));
  }
  state.counters["first_hover_ms"] = first;
  countTimes(state, changes, "change_");
  state.counters["sectors"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_SunburstHoverChange)->Iterations(100)->Unit(benchmark::kMillisecond);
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
  vorn::backgroundWork::pool().waitForDone();
  QCoreApplication::processEvents();
  countTimes(state, frames);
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

// The treemap draws its tiles into its picture in the frame itself: the
// first frame of a folder (its layout and picture), then the repaints.
void BM_TreemapPaint(benchmark::State& state) {
  const Tree& tree = homeTree();
  const bool hovered = state.range(0) == 1;
  DiskHoverMonitor monitor;
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> draws;
  const DiskNode folders[] = {tree.root, largestFolder(tree.root)};
  for (int draw = 0; draw < 10; ++draw) {
    TreemapLayoutCache cache;
    TreemapInteractiveCanvas canvas(monitor, cache);
    canvas.resize(1320, 840);
    const auto start = std::chrono::steady_clock::now();
    canvas.setActiveNode(folders[draw % 2]);
    monitor.setHovered(hovered ? std::optional(canvas.tiles().front().id) : std::nullopt);
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    draws.push_back(millisecondsSince(start));
  }
  TreemapLayoutCache cache;
  TreemapInteractiveCanvas canvas(monitor, cache);
  canvas.resize(1320, 840);
  canvas.setActiveNode(tree.root);
  monitor.setHovered(hovered ? std::optional(canvas.tiles().front().id) : std::nullopt);
  paintFrames(state, canvas);
  countTimes(state, draws, "draw_");
  state.counters["tiles"] = static_cast<double>(canvas.tiles().size());
}
BENCHMARK(BM_TreemapPaint)->Arg(0)->Arg(1)->ArgNames({"hovered"})->Iterations(1)->Unit(benchmark::kMillisecond);

// A drill on the treemap: the folder handed to the canvas and its frame
// (layout and picture), then the parent again.
void BM_TreemapDrill(benchmark::State& state) {
  const Tree& tree = homeTree();
  DiskHoverMonitor monitor;
  TreemapLayoutCache cache;
  TreemapInteractiveCanvas canvas(monitor, cache);
  canvas.resize(1320, 840);
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  const auto show = [&](const DiskNode& folder) {
    const auto start = std::chrono::steady_clock::now();
    canvas.setActiveNode(folder);
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return millisecondsSince(start);
  };
  show(tree.root);
  const DiskNode inner = largestFolder(tree.root);
  std::vector<double> into;
  std::vector<double> up;
  for (auto _ : state) {
    into.push_back(show(inner));
    up.push_back(show(tree.root));
  }
  countTimes(state, into, "into_");
  countTimes(state, up, "up_");
}
BENCHMARK(BM_TreemapDrill)->Iterations(20)->Unit(benchmark::kMillisecond);

// The pointer from one tile to the next, to the end of the frame that shows
// the new tile lit.
void BM_TreemapHoverChange(benchmark::State& state) {
  const Tree& tree = homeTree();
  DiskHoverMonitor monitor;
  TreemapLayoutCache cache;
  TreemapInteractiveCanvas canvas(monitor, cache);
  canvas.resize(1320, 840);
  canvas.setActiveNode(tree.root);
  QImage image(1320, 840, QImage::Format_ARGB32_Premultiplied);
  renderFrame(canvas, image);
  std::vector<std::string> ids;
  for (const TreemapTile& tile : canvas.tiles()) {
    ids.push_back(tile.id);
  }
  std::vector<double> changes;
  size_t next = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    monitor.setHovered(ids[next++ % ids.size()]);
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    changes.push_back(millisecondsSince(start));
  }
  countTimes(state, changes, "change_");
  state.counters["tiles"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_TreemapHoverChange)->Iterations(100)->Unit(benchmark::kMillisecond);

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
