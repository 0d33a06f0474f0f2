// Turning raster overlays whose tiles are separate image files into JNX files: the overlays
// come from a database of the older layout, their images lie in the workspace's tile folder
// "GcsOverlays", and compacting one overlay must not take the images of another with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../../GDB/tests/GdbOldOverlaySamples.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GLO_Exception.h"
#include "JNX_File.h"
#include "JNX_Import.h"
#include "JnxTestFiles.h"
#include "TLX_TestFolder.h"
#include "WIN_Workspace.h"

namespace jnx_compact_test {

namespace fs = std::filesystem;
using namespace gdb_old_overlay_samples;

class Phases_t : public thr::PhasedProgressBase_t<std::wstring> {
 public:
  void Update() const override {}
};

// Gives up (as a worker thread told to stop does) at the first tile written.
class StoppingPhases_t : public Phases_t {
 public:
  void Increment(unsigned int) override { throw glo::ExitThread_t(); }
};

// One raster overlay of the older layout: its key, its first text and its tiles as
// (tile key, image path relative to the workspace).
struct OldRaster_t {
  std::string key;
  std::string text;
  std::vector<std::pair<std::string, std::string>> tiles;
};

class JnxCompact : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t target{"jnx_compact_"};
  gdb::Database_t db{gdb::Name_t(L"Waypoint"), 10};
  fs::path workspace = fs::path(base::string::ToUtf8(win::AppWorkspace()));
  fs::path tiles = workspace / "GcsOverlays";

  void SetUp() override {
    std::error_code ignored;
    fs::remove_all(tiles, ignored);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(tiles, ignored);
  }

  void Image(const std::string& relative, unsigned seed) {
    const fs::path path = workspace / relative;
    fs::create_directories(path.parent_path());
    const Bytes jpeg = jnx_test_files::Jpeg(16, 16, seed);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  }

  // Reads the overlays as the database reads a file of data version 143.
  void Read(const std::vector<OldRaster_t>& rasters) {
    Bytes body;
    for (const OldRaster_t& raster : rasters) {
      for (const auto& [key, image] : raster.tiles) {
        Ground_t tile{key};
        tile.tile = true;
        tile.state = 4;
        tile.image = image;
        tile.fileSize = fs::file_size(workspace / image);
        body = Cat({body, Framed('G', GroundPayload(tile, 143))});
      }
    }
    for (const OldRaster_t& raster : rasters) {
      File_t file{raster.key};
      for (const auto& tile : raster.tiles) file.grounds.push_back(tile.first);
      file.folder = raster.text;
      file.layers = {{3, "layer"}};  // the layer of every sample tile
      body = Cat({body, Framed('O', FilePayload(file, 143))});
    }
    body = Cat({body, Framed('X', Text("EndOfFile"))});
    bin::stringstream stream{Bytes(body)};
    doc::Input_t in(stream,
                    doc::Info_t(gdb::gcGdbDocumentType, doc::ApplicationDataVersion_t(143),
                                doc::AppBuildInfo_t(doc::Version_t(305), L"u", L"d", L"t"),
                                glo::Optional_t<doc::AppName_t>(L"Test"), doc::Version_t(102)),
                    false, L"");
    db.read(in);
  }

  bool Compact() {
    Phases_t phases;
    return Compact(phases);
  }
  bool Compact(thr::PhasedProgressBase_t<std::wstring>& phases) {
    jnx_test_files::SilentProgress_t progress;
    return jnx::CompactJnxData(db, target.PathOf("") + L"/", phases, progress);
  }

  // The number of tiles whose image the overlay's JNX file holds.
  size_t ImagesIn(const std::string& text) {
    jnx::File_t file;
    file.Read(target.PathOf(text + ".jnx"));
    size_t images = 0;
    for (const auto& [number, layerTiles] : file.Tiles()) {
      for (const auto& [id, tile] : layerTiles) images += tile->Metadata().mOffset > 0 && tile->Metadata().mSize > 0;
    }
    return images;
  }
};

// Tile images lying directly in the shared tile folder: their overlays are compacted, but
// the folder of all overlays stays, and whichever overlay comes second still finds its
// images.
TEST_F(JnxCompact, AnImageInTheSharedTileFolderLeavesTheFolderAndTheOtherOverlays) {
  Image("GcsOverlays/p1", 1);
  Image("GcsOverlays/P/p2", 2);
  Image("GcsOverlays/q1", 3);
  Image("GcsOverlays/Q/q2", 4);
  fs::create_directories(tiles / "Unlisted");
  Read({{"P", "P", {{"p1", "GcsOverlays/p1"}, {"p2", "GcsOverlays/P/p2"}}},
        {"Q", "Q", {{"q1", "GcsOverlays/q1"}, {"q2", "GcsOverlays/Q/q2"}}}});
  EXPECT_TRUE(Compact());
  EXPECT_EQ(ImagesIn("P"), 2u);
  EXPECT_EQ(ImagesIn("Q"), 2u);
  EXPECT_TRUE(fs::is_directory(tiles));
  EXPECT_TRUE(fs::is_directory(tiles / "Unlisted"));
}

// Two overlays each of which keeps a tile in the other's folder (as older files place a
// tile where its other overlay keeps it): a folder stays while an overlay not yet compacted
// has images in it, and goes with the last such overlay.
TEST_F(JnxCompact, AFolderSharedWithAnotherOverlayStaysUntilThatOneIsCompacted) {
  Image("GcsOverlays/B/a1", 1);
  Image("GcsOverlays/A/a2", 2);
  Image("GcsOverlays/A/b1", 3);
  Image("GcsOverlays/B/b2", 4);
  Read({{"KA", "A", {{"a1", "GcsOverlays/B/a1"}, {"a2", "GcsOverlays/A/a2"}}},
        {"KB", "B", {{"b1", "GcsOverlays/A/b1"}, {"b2", "GcsOverlays/B/b2"}}}});
  EXPECT_TRUE(Compact());
  EXPECT_EQ(ImagesIn("A"), 2u);
  EXPECT_EQ(ImagesIn("B"), 2u);
  // The second overlay's first folder goes; the first one's is kept for the second.
  EXPECT_NE(fs::exists(tiles / "A"), fs::exists(tiles / "B"));
  EXPECT_TRUE(fs::is_directory(tiles));
}

// A compaction stopped while the file is being written leaves no file behind: the next
// run would otherwise take the half-written file for the overlay's own and drop the
// tiles and their images.
TEST_F(JnxCompact, AStoppedCompactionLeavesNoFileAndTheTiles) {
  Image("GcsOverlays/P/p1", 1);
  Image("GcsOverlays/P/p2", 2);
  Read({{"P", "P", {{"p1", "GcsOverlays/P/p1"}, {"p2", "GcsOverlays/P/p2"}}}});
  StoppingPhases_t stopping;
  EXPECT_THROW(Compact(stopping), glo::ExitThread_t);
  EXPECT_FALSE(fs::exists(fs::path(base::string::ToUtf8(target.PathOf("P.jnx")))));
  EXPECT_TRUE(jnx::LegacyFilesFound(db));
  EXPECT_TRUE(Compact());
  EXPECT_EQ(ImagesIn("P"), 2u);
}

}  // namespace jnx_compact_test
