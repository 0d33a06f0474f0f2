// The overlay's drawn tiles: those a context marks as it draws hold every pixel it drew
// (each case's tiles found by looking are among them), and not many more; clearing clears
// exactly the marked tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CG_Context.h"
#include "CG_DrawnTiles.h"
#include "CG_Image.h"
#include "CG_Text.h"

namespace cg_drawn_tiles_tests {

// The oracle: the tiles of `image` that hold a pixel that is not fully transparent, found by
// reading every pixel.
class FoundTiles_t {
 public:
  void Find(const cg::Image_t& image) {
    const int tile = cg::DrawnTiles_t::kTile;
    mColumns = (image.Width() + tile - 1) / tile;
    mRows = (image.Height() + tile - 1) / tile;
    mDrawn.assign(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows), false);
    for (int y = 0; y < image.Height(); ++y) {
      const uint32_t* row = image.Row(y);
      for (int x = 0; x < image.Width(); ++x) {
        if (row[x] != 0) mDrawn[static_cast<std::size_t>(y / tile) * mColumns + x / tile] = true;
      }
    }
  }
  int Columns() const { return mColumns; }
  int Rows() const { return mRows; }
  bool Drawn(int column, int row) const { return mDrawn[static_cast<std::size_t>(row) * mColumns + column]; }
  int DrawnCount() const {
    int count = 0;
    for (const bool drawn : mDrawn) count += drawn;
    return count;
  }

 private:
  int mColumns = 0;
  int mRows = 0;
  std::vector<bool> mDrawn;
};

using Draw_t = std::function<void(cg::Context_t&)>;

struct Case_t {
  const char* name;
  Draw_t draw;
  // Tiles marked that hold nothing: a turned shape is marked by the box around its turned
  // box, the tiles of a stroke's gaps with it.
  int mostExtraTiles;
};

TEST(CgDrawnTiles, TilesMarkedWhileDrawingHoldEveryDrawnPixel) {
  cg::Image_t source(40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) source.Row(y)[x] = 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 8);
  }
  const cg::TextLayout_t text("Speed 42 km/h", "Sans", 30);
  const std::vector<Case_t> cases = {
      {"nothing", [](cg::Context_t&) {}, 0},
      {"small fill at a tile corner",
       [](cg::Context_t& c) {
         c.SetFillColor({1, 0, 0, 1});
         c.AddRect({{62.5, 62.5}, {3, 3}});
         c.FillPath();
       },
       0},
      {"turned and scaled path",
       [](cg::Context_t& c) {
         c.Translate(300, 200);
         c.Rotate(0.6);
         c.Scale(2, 0.5);
         c.SetFillColor({0, 1, 0, 0.5});
         c.NewPath();
         c.MoveTo({-60, -10});
         c.LineTo({70, 0});
         c.LineTo({-60, 12});
         c.ClosePath();
         c.FillPath();
       },
       40},
      {"wide dashed stroke",
       [](cg::Context_t& c) {
         c.SetStrokeColor({0, 0, 1, 1});
         c.SetLineWidth(9);
         c.SetLineDash(0, {20, 7});
         c.NewPath();
         c.MoveTo({10, 300});
         c.LineTo({500, 330});
         c.LineTo({520, 40});
         c.StrokePath();
       },
       40},
      {"image turned",
       [&](cg::Context_t& c) {
         c.Translate(150, 150);
         c.Rotate(1.1);
         c.DrawImage(source, {{-50, -40}, {100, 80}});
       },
       20},
      {"image under a clip",
       [&](cg::Context_t& c) {
         c.NewPath();
         c.AddRect({{400, 200}, {30, 30}});
         c.ClipToPath();
         c.DrawImage(source, {{300, 100}, {400, 300}});
       },
       2},
      {"placed image",
       [&](cg::Context_t& c) {
         const cg::Rect_t where{{130.25, 70.5}, {80, 60}};
         if (auto placement = c.Placement(source, where)) {
           c.DrawPlaced(*c.RenderPlaced(source, where, *placement), *placement);
         } else {
           ADD_FAILURE() << "no placement";
         }
       },
       2},
      {"text",
       [&](cg::Context_t& c) {
         c.Translate(20, 380);
         c.Rotate(-0.2);
         c.DrawText(text, {0, 0}, {1, 1, 1, 1});
       },
       16},
      {"beyond the edges",
       [](cg::Context_t& c) {
         c.SetFillColor({1, 1, 0, 1});
         c.AddRect({{-30, 420}, {100, 100}});
         c.FillPath();
         c.AddRect({{600, -20}, {100, 50}});
         c.FillPath();
       },
       0},
  };
  for (const Case_t& one : cases) {
    SCOPED_TRACE(one.name);
    cg::Image_t image(640, 448);
    cg::DrawnTiles_t marked;
    marked.Clear(image);
    {
      cg::Context_t context(image);
      context.TrackDrawnTiles(&marked);
      one.draw(context);
    }
    FoundTiles_t found;
    found.Find(image);
    int extra = 0;
    for (int row = 0; row < found.Rows(); ++row) {
      for (int column = 0; column < found.Columns(); ++column) {
        if (found.Drawn(column, row)) {
          EXPECT_TRUE(marked.Drawn(column, row)) << column << "," << row;
        }
        extra += marked.Drawn(column, row) && !found.Drawn(column, row);
      }
    }
    EXPECT_LE(extra, one.mostExtraTiles);
    // Clearing the marked tiles leaves nothing drawn.
    marked.Clear(image);
    found.Find(image);
    EXPECT_EQ(found.DrawnCount(), 0);
    EXPECT_EQ(marked.DrawnCount(), 0);
  }
}

// A picture drawn at its own size on whole pixels into tiles known transparent is copied
// rather than composited: each sequence gives the same bytes with the marks as without
// them (plain compositing), whether the picture lands on a clean place or over earlier
// drawing, is clipped, turned, moved by a fraction or drawn in the copy blend mode.
TEST(CgDrawnTiles, PicturesOnTransparentTilesLookAsComposited) {
  // Translucent, premultiplied, with fully transparent and fully opaque parts.
  cg::Image_t picture(90, 70);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const uint32_t alpha = x < 10 ? 0 : (x > 80 ? 255 : uint32_t((x * 3 + y * 2) % 256));
      const uint32_t red = alpha * uint32_t(y) / 70, green = alpha / 2, blue = alpha * uint32_t(x) / 90;
      picture.Row(y)[x] = alpha << 24 | red << 16 | green << 8 | blue;
    }
  }
  const auto backdrop = [](cg::Context_t& c) {
    c.SetFillColor({0.2, 0.6, 0.9, 0.7});
    c.AddRect({{100, 100}, {50, 40}});
    c.FillPath();
  };
  const std::vector<std::pair<const char*, Draw_t>> cases = {
      {"alone", [&](cg::Context_t& c) { c.DrawImage(picture, {{130, 75}, {90, 70}}); }},
      {"over an earlier fill",
       [&](cg::Context_t& c) {
         backdrop(c);
         c.DrawImage(picture, {{120, 90}, {90, 70}});
       }},
      {"beside an earlier fill, in a tile of its",
       [&](cg::Context_t& c) {
         backdrop(c);
         c.DrawImage(picture, {{151, 141}, {90, 70}});
       }},
      {"twice at one place",
       [&](cg::Context_t& c) {
         c.DrawImage(picture, {{200, 200}, {90, 70}});
         c.DrawImage(picture, {{200, 200}, {90, 70}});
       }},
      {"moved by the transformation",
       [&](cg::Context_t& c) {
         c.Translate(300, 20);
         c.DrawImage(picture, {{12, 7}, {90, 70}});
       }},
      {"cut by a clip",
       [&](cg::Context_t& c) {
         c.AddRect({{40, 40}, {60.5, 50}});
         c.ClipToPath();
         c.DrawImage(picture, {{20, 30}, {90, 70}});
       }},
      {"inside a clip",
       [&](cg::Context_t& c) {
         c.AddRect({{10, 10}, {300, 300}});
         c.ClipToPath();
         c.DrawImage(picture, {{20, 30}, {90, 70}});
       }},
      {"at a fraction of a pixel", [&](cg::Context_t& c) { c.DrawImage(picture, {{20.5, 30.25}, {90, 70}}); }},
      {"scaled", [&](cg::Context_t& c) { c.DrawImage(picture, {{20, 30}, {180, 70}}); }},
      {"turned",
       [&](cg::Context_t& c) {
         c.Translate(250, 250);
         c.Rotate(0.3);
         c.DrawImage(picture, {{-45, -35}, {90, 70}});
       }},
      {"across the target's edge", [&](cg::Context_t& c) { c.DrawImage(picture, {{600, 400}, {90, 70}}); }},
      {"copy blend mode over an earlier fill",
       [&](cg::Context_t& c) {
         backdrop(c);
         c.SetBlendMode(cg::BlendMode_t::copy);
         c.DrawImage(picture, {{110, 80}, {90, 70}});
       }},
  };
  for (const auto& [name, draw] : cases) {
    SCOPED_TRACE(name);
    cg::Image_t plain(640, 448), marked(640, 448);
    {
      cg::Context_t context(plain);
      draw(context);
    }
    // A used overlay: drawn, cleared by its marks, drawn again.
    cg::DrawnTiles_t tiles;
    tiles.Clear(marked);
    for (int pass = 0; pass < 2; ++pass) {
      tiles.Clear(marked);
      cg::Context_t context(marked);
      context.TrackDrawnTiles(&tiles);
      draw(context);
    }
    int differing = 0;
    for (int y = 0; y < plain.Height(); ++y) {
      for (int x = 0; x < plain.Width(); ++x) differing += plain.Row(y)[x] != marked.Row(y)[x];
    }
    EXPECT_EQ(differing, 0);
  }

  // The copy is what happens on a clean place: over pixels the marks wrongly call
  // transparent, the picture's own bytes land as they are (a composite would keep the
  // backdrop under its transparent part); a picture moved by a fraction is still composited.
  for (const double offset : {0.0, 0.5}) {
    SCOPED_TRACE(offset);
    cg::Image_t image(320, 240);
    for (int y = 0; y < image.Height(); ++y) std::fill_n(image.Row(y), image.Width(), 0xFF204060u);
    cg::DrawnTiles_t tiles;
    tiles.Reset(image);
    cg::Context_t context(image);
    context.TrackDrawnTiles(&tiles);
    context.DrawImage(picture, {{64 + offset, 64}, {90, 70}});
    EXPECT_EQ(image.Row(64 + 5)[64 + 3] == picture.Row(5)[3], offset == 0.0);
  }
}

}  // namespace cg_drawn_tiles_tests
