#include "GRAPHICS_KeptParts.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "CG_DrawnTiles.h"
#include "CG_Image.h"
#include "CG_Text.h"
#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Label.h"

namespace graphics {

namespace graphics_keptparts {

enum class Op_t : uint8_t {
  strokeColor,
  strokeThickness,
  fillColor,
  label,
  bitmapAtPoint,
  bitmapInRect,
  layer,
  strokeRect,
  fillRect,
  strokePath,
  strokePaths,
  fillPath,
  translate,
  scale,
  rotate,
  clipRect,
  clipPath,
  save,
  restore,
  clear,
  complete,
};

// One drawing command with everything its pixels depend on besides the renderer's state.
struct Command_t {
  Op_t op = Op_t::complete;
  // Changes pixels (state commands do not).
  bool draws = false;
  // A command whose inputs cannot be told (a layer, a foreign bitmap or label, an image
  // whose owner may change its pixels) equals no other.
  bool comparable = true;
  double v[6] = {};
  std::vector<base::graphics::Point_t> points;
  std::vector<uint32_t> sizes;
  // An image by its address, and whether it still lives: while it does, no other image
  // has that address. Not kept alive, so that pictures made for one frame go at once.
  const void* address = nullptr;
  std::weak_ptr<const void> object;
  std::string text;
};

bool SameCommand(const Command_t& a, const Command_t& b) {
  if (!a.comparable || !b.comparable || a.op != b.op || a.address != b.address) return false;
  if (a.address != nullptr && (a.object.expired() || b.object.expired())) return false;
  for (int i = 0; i < 6; ++i) {
    if (!(a.v[i] == b.v[i])) return false;
  }
  if (a.points.size() != b.points.size() || a.sizes != b.sizes || a.text != b.text) return false;
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    if (!(a.points[i].x == b.points[i].x) || !(a.points[i].y == b.points[i].y)) return false;
  }
  return true;
}

bool SameCommands(const std::vector<Command_t>& a, const std::vector<Command_t>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameCommand(a[i], b[i])) return false;
  }
  return true;
}

void SetColor(Command_t& command, const base::graphics::Color_t& color) {
  command.v[0] = color.r, command.v[1] = color.g, command.v[2] = color.b, command.v[3] = color.a;
}

void SetRect(Command_t& command, const base::graphics::Rect_t& rect) {
  command.v[0] = rect.x, command.v[1] = rect.y, command.v[2] = rect.width, command.v[3] = rect.height;
}

constexpr int kTile = cg::DrawnTiles_t::kTile;

// The tiles a part's first `at` commands drew in, as they were after those commands.
struct Kept_t {
  std::size_t at = 0;
  int width = 0, height = 0;
  std::vector<uint32_t> tiles;
  std::vector<uint32_t> pixels;  // kTile x kTile a tile, rows of kTile
};

struct Part_t {
  // The commands outside the parts before this part's start, and the target's size: the
  // renderer's state at the start follows from them.
  std::vector<Command_t> outside;
  int width = 0, height = 0;
  std::vector<Command_t> commands;
  std::optional<Kept_t> kept;
  // Passes in a row whose commands went on matching past the kept point.
  int ahead = 0;
};

}  // namespace graphics_keptparts

using graphics_keptparts::Command_t;
using graphics_keptparts::Kept_t;
using graphics_keptparts::Op_t;
using graphics_keptparts::Part_t;
using graphics_keptparts::kTile;

struct KeptParts_t::Impl {
  std::vector<Part_t> parts;
  Counts_t counts;
};

KeptParts_t::KeptParts_t() : mImpl(std::make_unique<Impl>()) {}
KeptParts_t::~KeptParts_t() = default;
KeptParts_t::KeptParts_t(KeptParts_t&&) noexcept = default;
KeptParts_t& KeptParts_t::operator=(KeptParts_t&&) noexcept = default;
const KeptParts_t::Counts_t& KeptParts_t::Counts() const { return mImpl->counts; }
void KeptParts_t::Forget() { mImpl->parts.clear(); }

struct KeptPartsRenderer_t::Pass {
  enum class Mode_t { match, fresh, forward };

  RenderIntf_t& inner;
  cg::Image_t& target;
  cg::DrawnTiles_t& tiles;
  KeptParts_t::Impl& kept;
  std::vector<Command_t> outside;
  std::size_t partIndex = 0;

  // The part being drawn.
  bool inPart = false;
  Mode_t mode = Mode_t::fresh;
  Part_t* old = nullptr;  // the same part of the last pass, when its start matches
  std::vector<Command_t> commands;
  std::size_t index = 0;
  bool aborted = false;
  int depth = 0;  // saves less restores passed on within the part
  std::optional<std::size_t> diverged;
  std::vector<uint8_t> startMarks;
  std::optional<Kept_t> made;
  bool keepOld = false;
  int ahead = 0;

  Pass(RenderIntf_t& innerRenderer, cg::Image_t& image, cg::DrawnTiles_t& marks, KeptParts_t::Impl& store)
      : inner(innerRenderer), target(image), tiles(marks), kept(store) {}

  bool TilesFit() const {
    return tiles.Known() && tiles.Columns() * kTile >= target.Width() && tiles.Rows() * kTile >= target.Height() &&
           (tiles.Columns() - 1) * kTile < target.Width() && (tiles.Rows() - 1) * kTile < target.Height();
  }

  std::size_t OldSize() const { return old != nullptr ? old->commands.size() : 0; }

  template <typename Run>
  void Take(Command_t&& command, Run&& run) {
    if (!inPart) {
      run();
      outside.push_back(std::move(command));
      return;
    }
    const std::size_t i = index++;
    if (!diverged && !(i < OldSize() && graphics_keptparts::SameCommand(command, old->commands[i]))) diverged = i;
    if (mode == Mode_t::match) {
      if (aborted) return;
      if (i < old->kept->at) {
        if (diverged) {
          // Changed before the kept point: the part is drawn again from its start.
          aborted = true;
          return;
        }
        if (!command.draws) Run_(command, run);
        commands.push_back(std::move(command));
        return;
      }
      CopyBack();
    }
    if (diverged && *diverged == i) Decide(i);
    Run_(command, run);
    commands.push_back(std::move(command));
  }

  template <typename Run>
  void Run_(const Command_t& command, Run&& run) {
    run();
    if (command.op == Op_t::save) ++depth;
    if (command.op == Op_t::restore) --depth;
  }

  // The kept tiles copied back into the target, marked drawn.
  void CopyBack() {
    const Kept_t& from = *old->kept;
    const int columns = tiles.Columns();
    for (std::size_t k = 0; k < from.tiles.size(); ++k) {
      const int column = static_cast<int>(from.tiles[k] % static_cast<uint32_t>(columns));
      const int row = static_cast<int>(from.tiles[k] / static_cast<uint32_t>(columns));
      const int left = column * kTile, right = std::min(target.Width(), left + kTile);
      const int top = row * kTile, bottom = std::min(target.Height(), top + kTile);
      const uint32_t* source = from.pixels.data() + k * kTile * kTile;
      for (int y = top; y < bottom; ++y) {
        std::memcpy(target.Row(y) + left, source + static_cast<std::size_t>(y - top) * kTile,
                    static_cast<std::size_t>(right - left) * 4);
      }
      tiles.MarkTile(column, row);
    }
    ++kept.counts.reused;
    kept.counts.tilesCopied += from.tiles.size();
    mode = Mode_t::forward;
  }

  // The tiles the part has drawn in so far, kept; none when one of them held another
  // part's drawing at the part's start, or when nothing was drawn. The buffers of what the
  // part kept before are reused (it is not needed any more once this succeeds).
  std::optional<Kept_t> Snapshot(std::size_t at) {
    bool drew = false;
    for (std::size_t i = 0; i < at && !drew; ++i) drew = commands[i].draws;
    if (!drew) return std::nullopt;
    const int columns = tiles.Columns();
    std::vector<uint32_t> touched;
    for (int row = 0; row < tiles.Rows(); ++row) {
      for (int column = 0; column < columns; ++column) {
        if (!tiles.Touched(column, row)) continue;
        const std::size_t t = static_cast<std::size_t>(row) * columns + column;
        if (startMarks[t]) return std::nullopt;
        touched.push_back(static_cast<uint32_t>(t));
      }
    }
    if (touched.empty()) return std::nullopt;
    Kept_t snapshot;
    if (old != nullptr && old->kept) {
      snapshot.pixels = std::move(old->kept->pixels);
      old->kept.reset();
    }
    snapshot.at = at;
    snapshot.width = target.Width();
    snapshot.height = target.Height();
    snapshot.pixels.resize(touched.size() * kTile * kTile);
    // A marked tile that holds no drawn pixel is left out: copied back it would only be
    // marked, and a transparent tile blends and clears alike marked or not.
    for (const uint32_t t : touched) {
      const int column = static_cast<int>(t % static_cast<uint32_t>(columns));
      const int row = static_cast<int>(t / static_cast<uint32_t>(columns));
      const int left = column * kTile, right = std::min(target.Width(), left + kTile);
      const int top = row * kTile, bottom = std::min(target.Height(), top + kTile);
      uint32_t* into = snapshot.pixels.data() + snapshot.tiles.size() * kTile * kTile;
      uint32_t any = 0;
      for (int y = top; y < bottom; ++y) {
        const uint32_t* from = target.Row(y) + left;
        for (int x = 0; x < right - left; ++x) any |= from[x];
        std::memcpy(into + static_cast<std::size_t>(y - top) * kTile, from, static_cast<std::size_t>(right - left) * 4);
      }
      if (any != 0) snapshot.tiles.push_back(t);
    }
    snapshot.pixels.resize(snapshot.tiles.size() * kTile * kTile);
    return snapshot;
  }

  // At the first command that differs from the last pass (or at the part's end when none
  // does): what the part keeps for the next pass.
  void Decide(std::size_t at) {
    if (mode == Mode_t::forward) {
      // Matched past the kept point: the kept point moves on only after a second pass that
      // does so, so that a part whose beginning changes now and then is not copied anew
      // at every pass.
      if (at > old->kept->at && old->ahead >= 1) {
        made = Snapshot(at);
        if (made) return;
      }
      keepOld = true;
      ahead = at > old->kept->at ? old->ahead + 1 : 0;
      return;
    }
    if (at > 0) made = Snapshot(at);
  }

  void Begin() {
    inner.SaveState();
    tiles.StartTouched();
    inPart = true;
    commands.clear();
    index = 0;
    aborted = false;
    depth = 0;
    diverged.reset();
    made.reset();
    keepOld = false;
    ahead = 0;
  }

  void End() {
    inPart = false;
    tiles.StopTouched();
    while (depth > 0) {
      inner.RestoreState();
      --depth;
    }
    inner.RestoreState();
  }
};

KeptPartsRenderer_t::KeptPartsRenderer_t(RenderIntf_t& inner, cg::Image_t& target, cg::DrawnTiles_t& tiles,
                                         KeptParts_t& kept)
    : mPass(std::make_unique<Pass>(inner, target, tiles, kept.Implementation())) {}

KeptPartsRenderer_t::~KeptPartsRenderer_t() = default;

void KeptPartsRenderer_t::DrawPart(const std::function<void(RenderIntf_t&)>& draw) {
  Pass& pass = *mPass;
  if (pass.inPart) {
    draw(*this);
    return;
  }
  std::vector<Part_t>& parts = pass.kept.parts;
  const std::size_t number = pass.partIndex++;
  if (parts.size() <= number) parts.resize(number + 1);
  Part_t& stored = parts[number];
  ++pass.kept.counts.parts;
  const bool fits = pass.TilesFit();
  const bool sameStart = fits && stored.width == pass.target.Width() && stored.height == pass.target.Height() &&
                         graphics_keptparts::SameCommands(stored.outside, pass.outside);
  pass.old = sameStart ? &stored : nullptr;
  pass.mode = Pass::Mode_t::fresh;
  pass.startMarks.assign(static_cast<std::size_t>(pass.tiles.Columns()) * pass.tiles.Rows(), 0);
  for (int row = 0; row < pass.tiles.Rows(); ++row) {
    for (int column = 0; column < pass.tiles.Columns(); ++column) {
      pass.startMarks[static_cast<std::size_t>(row) * pass.tiles.Columns() + column] = pass.tiles.Drawn(column, row);
    }
  }
  if (sameStart && stored.kept && stored.kept->width == pass.target.Width() &&
      stored.kept->height == pass.target.Height()) {
    const bool free = std::none_of(stored.kept->tiles.begin(), stored.kept->tiles.end(),
                                   [&](uint32_t t) { return pass.startMarks[t] != 0; });
    if (free) pass.mode = Pass::Mode_t::match;
  }
  auto run = [&] {
    pass.Begin();
    try {
      draw(*this);
    } catch (...) {
      // The renderer's state as it was before the part; nothing kept is trusted any more.
      try {
        pass.End();
      } catch (...) {
      }
      parts.clear();
      throw;
    }
    if (pass.mode == Pass::Mode_t::match && !pass.aborted) {
      if (pass.index == pass.old->kept->at) {
        pass.CopyBack();
      } else {
        pass.aborted = true;
      }
    }
  };
  run();
  if (pass.aborted) {
    pass.End();
    ++pass.kept.counts.drawnAgain;
    pass.mode = Pass::Mode_t::fresh;
    run();
  }
  if (!pass.diverged) {
    pass.diverged = pass.index;
    pass.Decide(pass.index);
  }
  pass.End();
  Part_t next;
  next.outside = pass.outside;
  next.width = pass.target.Width();
  next.height = pass.target.Height();
  next.commands = std::move(pass.commands);
  if (pass.made) {
    next.kept = std::move(pass.made);
  } else if (pass.keepOld && stored.kept) {
    next.kept = std::move(stored.kept);
    next.ahead = pass.ahead;
  }
  pass.old = nullptr;
  stored = std::move(next);
}

void KeptPartsRenderer_t::SetStrokeColor(const base::graphics::Color_t& color) {
  Command_t command;
  command.op = Op_t::strokeColor;
  graphics_keptparts::SetColor(command, color);
  mPass->Take(std::move(command), [&] { mPass->inner.SetStrokeColor(color); });
}

void KeptPartsRenderer_t::SetStrokeThickness(float thickness) {
  Command_t command;
  command.op = Op_t::strokeThickness;
  command.v[0] = thickness;
  mPass->Take(std::move(command), [&] { mPass->inner.SetStrokeThickness(thickness); });
}

void KeptPartsRenderer_t::SetFillColor(const base::graphics::Color_t& color) {
  Command_t command;
  command.op = Op_t::fillColor;
  graphics_keptparts::SetColor(command, color);
  mPass->Take(std::move(command), [&] { mPass->inner.SetFillColor(color); });
}

void KeptPartsRenderer_t::DrawLabel(const LabelIntf_t& label, const base::graphics::Point_t& point) {
  Command_t command;
  command.op = Op_t::label;
  command.draws = true;
  if (const auto* ours = dynamic_cast<const Label_t*>(&label)) {
    // What the drawing reads: the laid-out text (text, face, size) and the colour.
    const cg::TextLayout_t& layout = ours->Layout();
    command.text = layout.Text();
    command.text.push_back('\0');
    command.text += layout.Face();
    const base::graphics::Color_t& color = ours->TextColor();
    command.v[0] = point.x, command.v[1] = point.y, command.v[2] = layout.PointSize();
    command.v[3] = static_cast<double>((uint32_t{color.r} << 24) | (uint32_t{color.g} << 16) |
                                       (uint32_t{color.b} << 8) | uint32_t{color.a});
  } else {
    command.comparable = false;
  }
  mPass->Take(std::move(command), [&] { mPass->inner.DrawLabel(label, point); });
}

namespace graphics_keptparts {
void SetImage(Command_t& command, const BitmapIntf_t& bitmap) {
  const auto* ours = dynamic_cast<const Bitmap_t*>(&bitmap);
  std::shared_ptr<const cg::Image_t> image = ours != nullptr ? ours->Image() : nullptr;
  // A bitmap's own image never changes (a change makes a new one); a borrowed one may.
  if (image == nullptr || image->Borrowed()) {
    command.comparable = false;
    return;
  }
  command.address = image.get();
  command.object = image;
}
}  // namespace graphics_keptparts

void KeptPartsRenderer_t::DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Point_t& point) {
  Command_t command;
  command.op = Op_t::bitmapAtPoint;
  command.draws = true;
  command.v[0] = point.x, command.v[1] = point.y;
  graphics_keptparts::SetImage(command, bitmap);
  mPass->Take(std::move(command), [&] { mPass->inner.DrawBitmap(bitmap, point); });
}

void KeptPartsRenderer_t::DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Rect_t& rect) {
  Command_t command;
  command.op = Op_t::bitmapInRect;
  command.draws = true;
  graphics_keptparts::SetRect(command, rect);
  graphics_keptparts::SetImage(command, bitmap);
  mPass->Take(std::move(command), [&] { mPass->inner.DrawBitmap(bitmap, rect); });
}

void KeptPartsRenderer_t::DrawLayer(const LayerIntf_t& layer, const base::graphics::Point_t& point) {
  Command_t command;
  command.op = Op_t::layer;
  command.draws = true;
  command.comparable = false;
  mPass->Take(std::move(command), [&] { mPass->inner.DrawLayer(layer, point); });
}

void KeptPartsRenderer_t::DrawLayer(const LayerIntf_t& layer, const base::graphics::Rect_t& rect) {
  Command_t command;
  command.op = Op_t::layer;
  command.draws = true;
  command.comparable = false;
  mPass->Take(std::move(command), [&] { mPass->inner.DrawLayer(layer, rect); });
}

void KeptPartsRenderer_t::StrokeRect(const base::graphics::Rect_t& rect) {
  Command_t command;
  command.op = Op_t::strokeRect;
  command.draws = true;
  graphics_keptparts::SetRect(command, rect);
  mPass->Take(std::move(command), [&] { mPass->inner.StrokeRect(rect); });
}

void KeptPartsRenderer_t::FillRect(const base::graphics::Rect_t& rect) {
  Command_t command;
  command.op = Op_t::fillRect;
  command.draws = true;
  graphics_keptparts::SetRect(command, rect);
  mPass->Take(std::move(command), [&] { mPass->inner.FillRect(rect); });
}

void KeptPartsRenderer_t::StrokePath(const PointList_t& points, bool close) {
  Command_t command;
  command.op = Op_t::strokePath;
  command.draws = true;
  command.v[0] = close ? 1 : 0;
  command.points = points;
  mPass->Take(std::move(command), [&] { mPass->inner.StrokePath(points, close); });
}

void KeptPartsRenderer_t::StrokePaths(const std::list<PointList_t>& paths, bool close) {
  Command_t command;
  command.op = Op_t::strokePaths;
  command.draws = true;
  command.v[0] = close ? 1 : 0;
  for (const PointList_t& path : paths) {
    command.sizes.push_back(static_cast<uint32_t>(path.size()));
    command.points.insert(command.points.end(), path.begin(), path.end());
  }
  mPass->Take(std::move(command), [&] { mPass->inner.StrokePaths(paths, close); });
}

void KeptPartsRenderer_t::FillPath(const PointList_t& points) {
  Command_t command;
  command.op = Op_t::fillPath;
  command.draws = true;
  command.points = points;
  mPass->Take(std::move(command), [&] { mPass->inner.FillPath(points); });
}

void KeptPartsRenderer_t::TranslateContext(float dx, float dy) {
  Command_t command;
  command.op = Op_t::translate;
  command.v[0] = dx, command.v[1] = dy;
  mPass->Take(std::move(command), [&] { mPass->inner.TranslateContext(dx, dy); });
}

void KeptPartsRenderer_t::ScaleContext(float sx, float sy) {
  Command_t command;
  command.op = Op_t::scale;
  command.v[0] = sx, command.v[1] = sy;
  mPass->Take(std::move(command), [&] { mPass->inner.ScaleContext(sx, sy); });
}

void KeptPartsRenderer_t::RotateContext(float degrees) {
  Command_t command;
  command.op = Op_t::rotate;
  command.v[0] = degrees;
  mPass->Take(std::move(command), [&] { mPass->inner.RotateContext(degrees); });
}

void KeptPartsRenderer_t::SetClip(const base::graphics::Rect_t& rect) {
  Command_t command;
  command.op = Op_t::clipRect;
  graphics_keptparts::SetRect(command, rect);
  mPass->Take(std::move(command), [&] { mPass->inner.SetClip(rect); });
}

void KeptPartsRenderer_t::SetClip(const PointList_t& points) {
  Command_t command;
  command.op = Op_t::clipPath;
  command.points = points;
  mPass->Take(std::move(command), [&] { mPass->inner.SetClip(points); });
}

void KeptPartsRenderer_t::SaveState() {
  Command_t command;
  command.op = Op_t::save;
  mPass->Take(std::move(command), [&] { mPass->inner.SaveState(); });
}

void KeptPartsRenderer_t::RestoreState() {
  Command_t command;
  command.op = Op_t::restore;
  mPass->Take(std::move(command), [&] { mPass->inner.RestoreState(); });
}

float KeptPartsRenderer_t::ScreenScaleFactor() const { return mPass->inner.ScreenScaleFactor(); }
float KeptPartsRenderer_t::Width() const { return mPass->inner.Width(); }
float KeptPartsRenderer_t::Height() const { return mPass->inner.Height(); }

void KeptPartsRenderer_t::Clear(const base::graphics::Color_t& color) {
  Command_t command;
  command.op = Op_t::clear;
  command.draws = true;
  command.comparable = false;
  mPass->Take(std::move(command), [&] { mPass->inner.Clear(color); });
}

void KeptPartsRenderer_t::CompleteDrawing() {
  Command_t command;
  command.op = Op_t::complete;
  mPass->Take(std::move(command), [&] { mPass->inner.CompleteDrawing(); });
}

}  // namespace graphics
