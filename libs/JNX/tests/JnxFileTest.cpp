#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "BASE_Exception.h"
#include "JNX_File.h"
#include "JnxTestFiles.h"
#include "THR_Progress.h"
#include "TLX_TestFolder.h"

namespace {

namespace fs = std::filesystem;
using jnx_test_files::Bytes;
using jnx_test_files::kDegree;

Bytes ReadBytes(const std::wstring& path) {
  std::ifstream in(fs::path(base::string::ToUtf8(path)), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32At(const Bytes& b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Width and height that djpeg (an outside decoder) finds in the JPEG stream, as "WxH".
std::string DjpegSize(const tlx::test::TempFolder_t& folder, const std::vector<uint8_t>& jpeg) {
  const std::wstring in = folder.MakeFile("djpeg-in.jpg", Bytes(jpeg.begin(), jpeg.end()));
  const std::string out = base::string::ToUtf8(folder.PathOf("djpeg-out.pnm"));
  const std::string command = "djpeg -pnm -outfile '" + out + "' '" + base::string::ToUtf8(in) + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "failed";
  std::ifstream pnm(out);
  std::string magic;
  unsigned width = 0, height = 0;
  pnm >> magic >> width >> height;
  return std::to_string(width) + "x" + std::to_string(height);
}

class JnxRead : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t folder{"jnx_read_"};
  std::wstring Write(const Bytes& bytes, const std::string& name = "t.jnx") { return folder.MakeFile(name, bytes); }
};

TEST_F(JnxRead, HandAssembledVersion3File) {
  const Bytes bytes = jnx_test_files::HandFile();
  jnx::File_t file;
  file.Read(Write(bytes));
  EXPECT_EQ(file.Version(), 3u);
  EXPECT_EQ(file.DrawOrder(), 30u);  // no draw order field before version 4
  EXPECT_EQ(file.ReservedValue(), 77u);
  EXPECT_EQ(file.Box().North(), 2 * kDegree);
  // 48-byte header: the first layer entry starts right after it.
  ASSERT_EQ(file.Layers().size(), 2u);
  EXPECT_EQ(file.Layers().at(2).mEntryPosition, 48u);
  EXPECT_EQ(file.Layers().at(7).mEntryPosition, 60u);
  EXPECT_EQ(file.Layers().at(2).mScale, 5000u);
  EXPECT_EQ(file.Supplemental().mText1, L"Stem");
  EXPECT_EQ(file.Supplemental().mText4, L"D");
  EXPECT_EQ(file.Supplemental().mValue, 5u);
  ASSERT_EQ(file.Tiles().at(2).size(), 3u);
  ASSERT_EQ(file.Tiles().at(7).size(), 1u);
  // Without download records tiles are numbered in file order, layer after layer.
  EXPECT_EQ(file.Tiles().at(7).begin()->first, 3u);
  for (uint32_t id = 0; id < 4; ++id) {
    SCOPED_TRACE(id);
    glo::SmartPtr_t<jnx::Tile_t> tile = file.GetTile(id);
    ASSERT_TRUE(tile);
    std::vector<uint8_t> jpeg;
    file.ReadImageData(*tile, jpeg);
    ASSERT_EQ(jpeg.size(), tile->Metadata().mSize + 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // The size the table gives is the size an outside decoder finds.
    EXPECT_EQ(DjpegSize(folder, jpeg),
              std::to_string(tile->Metadata().mWidth) + "x" + std::to_string(tile->Metadata().mHeight));
    EXPECT_EQ(tile->Metadata().mWidth, 16u);
    file.ReadTileImage(*tile);
    ASSERT_NE(tile->Image(), nullptr);
    EXPECT_EQ(tile->Image()->Width(), 16);
  }
  EXPECT_FALSE(file.GetTile(4));
}

TEST_F(JnxRead, VersionsAndEndMarker) {
  struct Case_t {
    uint32_t version;
    bool endMarker;
    const char* outcome;  // "ok", "future", "missing"
  };
  for (const Case_t& c : {Case_t{1, false, "ok"}, Case_t{2, false, "ok"}, Case_t{3, true, "ok"},
                          Case_t{4, true, "ok"}, Case_t{3, false, "missing"}, Case_t{4, false, "missing"},
                          Case_t{5, true, "future"}}) {
    SCOPED_TRACE(c.version);
    jnx_test_files::FixtureOptions_t options;
    options.version = c.version;
    options.endMarker = c.endMarker;
    const std::wstring path = Write(jnx_test_files::HandFile(options));
    jnx::File_t file;
    const std::string outcome = c.outcome;
    if (outcome == "ok") {
      file.Read(path);
      EXPECT_EQ(file.Version(), c.version);
      EXPECT_EQ(file.DrawOrder(), c.version >= 4 ? 25u : 30u);
      EXPECT_EQ(file.Tiles().at(2).size(), 3u);
    } else if (outcome == "future") {
      EXPECT_THROW(file.ReadHeader(path, true), jnx::FutureFileException_t);
    } else {
      try {
        file.ReadHeader(path, true);
        ADD_FAILURE() << "read";
      } catch (const jnx::FutureFileException_t&) {
        ADD_FAILURE() << "future";
      } catch (const jnx::InvalidFileException_t& e) {
        EXPECT_EQ(e.Message(), L"Missing End of File");
        EXPECT_EQ(e.Path(), path);
      }
    }
  }
}

TEST_F(JnxRead, DamagedFilesAreInvalid) {
  jnx_test_files::FixtureOptions_t latitude;
  latitude.headerNorth = (1 << 30) + 1;
  jnx_test_files::FixtureOptions_t pole;
  pole.headerNorth = 1 << 30;
  jnx_test_files::FixtureOptions_t providers;
  providers.providerRecords = 1;
  jnx_test_files::FixtureOptions_t suppFuture;
  suppFuture.suppVersion = 10;
  jnx::File_t file;
  EXPECT_THROW(file.ReadHeader(Write(jnx_test_files::HandFile(latitude)), true), jnx::InvalidFileException_t);
  EXPECT_NO_THROW(file.ReadHeader(Write(jnx_test_files::HandFile(pole)), true));
  EXPECT_THROW(file.ReadHeader(Write(jnx_test_files::HandFile(providers)), true), jnx::InvalidFileException_t);
  try {
    file.ReadHeader(Write(jnx_test_files::HandFile(suppFuture)), true);
    ADD_FAILURE();
  } catch (const jnx::FutureFileException_t& e) {
    EXPECT_EQ(e.Message(), L"Unknown supplemental info version");
  }
  EXPECT_THROW(file.ReadHeader(Write(Bytes{3, 0, 0}), true), jnx::InvalidFileException_t);
  // Shorter than the end marker but with a whole header.
  Bytes whole = jnx_test_files::HandFile();
  for (std::size_t cut : {whole.size() - 1, std::size_t(60), std::size_t(7)}) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(file.Read(Write(Bytes(whole.begin(), whole.begin() + cut))), jnx::InvalidFileException_t);
  }
  EXPECT_THROW(file.ReadHeader(folder.PathOf("none.jnx"), true), jnx::FileOpenException_t);
}

TEST_F(JnxRead, OldSupplementalBlocks) {
  for (uint32_t supp : {1u, 7u}) {
    SCOPED_TRACE(supp);
    jnx_test_files::FixtureOptions_t options;
    options.suppVersion = supp;
    jnx::File_t file;
    file.Read(Write(jnx_test_files::HandFile(options)));
    EXPECT_EQ(file.Supplemental().mText4, supp >= 2 ? L"D" : L"");
    EXPECT_TRUE(file.Supplemental().mSupplementalLayers.empty());
    EXPECT_EQ(file.Supplemental().mSubscriptionType, 2);
    EXPECT_EQ(file.Tiles().at(7).begin()->first, 3u);
  }
}

TEST_F(JnxRead, OldSupplementalBlockIsRefusedWithoutChangingTheFile) {
  // A file from elsewhere: a map product's provider id and no supplemental layer entries.
  jnx_test_files::FixtureOptions_t options;
  options.suppVersion = 7;
  options.providerId = 12345;
  const Bytes bytes = jnx_test_files::HandFile(options);
  const std::wstring path = Write(bytes);
  jnx::File_t file;
  file.Read(path);
  EXPECT_THROW(file.HideFailedDownloads(), jnx::InvalidFileException_t);
  file.CloseFile();
  EXPECT_EQ(ReadBytes(path), bytes);
  jnx::File_t again;
  again.ReadHeader(path, false);
  EXPECT_EQ(again.Header().mProviderId, 12345u);
}

TEST_F(JnxRead, OpaqueBlockRightAfterTheLayerTable) {
  // Insert 788 bytes after the layer table and point the header at them.
  Bytes bytes = jnx_test_files::HandFile();
  const std::size_t after = 48 + 2 * 12;
  bytes.insert(bytes.begin() + after, 788, 0xEE);
  jnx_test_files::Assembler_t a{bytes};
  a.PatchU32(44, after);
  // Tile tables and images moved by 788 bytes.
  for (std::size_t entry : {std::size_t(48), std::size_t(60)}) a.PatchU32(entry + 4, U32At(a.bytes, entry + 4) + 788);
  // Supplemental entries and tile records also carry offsets; the file is read with
  // ReadHeader, which does not follow them.
  jnx::File_t file;
  file.ReadHeader(Write(a.bytes), true);
  EXPECT_EQ(file.Supplemental().mText1, L"Stem");
  a.PatchU32(44, static_cast<uint32_t>(a.bytes.size()));
  EXPECT_THROW(file.ReadHeader(Write(a.bytes), true), jnx::InvalidFileException_t);
}

// ---- Writing --------------------------------------------------------------------------------

class JnxWrite : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t folder{"jnx_write_"};
  geo::Box_t box = jnx_test_files::Box(4 * kDegree, 4 * kDegree, 0, 0);
  gdb::JnxOverlayData_t overlay = jnx_test_files::Overlay(L"Trail", box);

  // A waiting tile in layer 1 over the degree square at (i, i).
  gdb::JnxTile_t Waiting(int i, uint32_t layer = 1) {
    return jnx_test_files::OverlayTile(folder.PathOf("none-" + std::to_string(i)), layer, 12.3456,
                                       jnx_test_files::Box((i + 1) * kDegree, (i + 1) * kDegree, i * kDegree,
                                                           i * kDegree),
                                       "key-" + std::to_string(i));
  }
};

TEST_F(JnxWrite, AddTileMakesTheLayer) {
  jnx::File_t file(0, 4, overlay);
  EXPECT_EQ(file.AddTile(Waiting(0)), 0u);
  EXPECT_EQ(file.AddTile(Waiting(1)), 1u);
  ASSERT_EQ(file.Layers().size(), 1u);
  EXPECT_EQ(file.Layers().at(1).mScale, 12345u);
  EXPECT_EQ(file.Layers().at(1).mTileCount, 2u);
  EXPECT_EQ(file.Supplemental().mSupplementalLayers.at(1).mScale, 12345u);
  EXPECT_EQ(file.Supplemental().mLayerNumbers, (std::set<uint32_t>{1}));
}

TEST_F(JnxWrite, SkeletonThenDownloadsInPlace) {
  jnx::File_t file(0, 4, overlay);
  for (int i = 0; i < 3; ++i) file.AddTile(Waiting(i, i == 2 ? 3 : 1));
  const std::wstring path = folder.PathOf("skeleton.jnx");
  file.WriteSkeleton(path);
  {
    jnx::File_t read;
    read.Read(path);
    EXPECT_EQ(read.Header().mProviderId, 0u);
    // Layer 1 first: its entry, provider record and tables come before layer 3's.
    EXPECT_LT(read.Layers().at(1).mEntryPosition, read.Layers().at(3).mEntryPosition);
    EXPECT_LT(read.Layers().at(1).mTableOffset, read.Layers().at(3).mTableOffset);
    EXPECT_EQ(read.Layers().at(1).mTileCount, 0u);
    EXPECT_EQ(read.Layers().at(3).mTileCount, 0u);
    EXPECT_EQ(read.Supplemental().mSupplementalLayers.at(1).mTileCount, 2u);
    EXPECT_EQ(read.Supplemental().mSupplementalLayers.at(3).mTileCount, 1u);
    ASSERT_EQ(read.Supplemental().mTileInfos.size(), 3u);
    EXPECT_EQ(read.Supplemental().mTileInfos[0]->mKey, "key-0");
    EXPECT_EQ(read.Supplemental().mProviders.at(3).Text1(), L"three");
    // The end marker right after the last table.
    const Bytes bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), read.Layers().at(3).mTableOffset + 28u + 8u);
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 1), "Skyview");
  }
  // Tile 0 arrives whole, tile 1 fails, tile 2 arrives as a one-byte file (a failure).
  const Bytes jpeg = jnx_test_files::Jpeg(16, 16, 3);
  file.DownloadStarted(0);
  file.DownloadCompleted(0, folder.MakeFile("img0.jpg", jpeg));
  file.DownloadFailed(1);
  file.DownloadCompleted(2, folder.MakeFile("img2.jpg", Bytes{0xFF}));
  file.DownloadCompleted(99, folder.PathOf("img0.jpg"));  // unknown ids are ignored
  EXPECT_TRUE(file.HasFailedDownloads());
  file.CloseFile();  // the kept writer may still hold bytes; the next call opens it again
  {
    const Bytes bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), jpeg.size());
    // The image without its first two bytes, then the end marker.
    EXPECT_TRUE(std::equal(jpeg.begin() + 2, jpeg.end(), bytes.end() - 8 - (jpeg.size() - 2)));
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 1), "Skyview");
    jnx::File_t read;
    read.Read(path);
    // Still in the supplemental table, but with its image and state 4.
    EXPECT_EQ(read.Layers().at(1).mTileCount, 0u);
    glo::SmartPtr_t<jnx::Tile_t> done = read.GetTile(0);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Info()->mState, jnx::eDownloadComplete);
    EXPECT_EQ(done->Metadata().mSize, jpeg.size() - 2);
    EXPECT_EQ(read.GetTile(1)->Info()->mState, jnx::eDownloadFailed);
    EXPECT_EQ(read.GetTile(2)->Info()->mState, jnx::eDownloadFailed);
    EXPECT_EQ(read.GetTile(2)->Metadata().mSize, 0u);
  }
  const std::size_t before = ReadBytes(path).size();
  file.AllDownloadsCompleted();
  EXPECT_EQ(ReadBytes(path).size(), before);  // the tables keep their length
  jnx::File_t read;
  read.Read(path);
  EXPECT_EQ(read.Layers().at(1).mTileCount, 1u);
  EXPECT_EQ(read.Supplemental().mSupplementalLayers.at(1).mTileCount, 1u);
  EXPECT_EQ(read.Layers().at(3).mTileCount, 0u);
  EXPECT_EQ(read.Supplemental().mSupplementalLayers.at(3).mTileCount, 1u);
  // The reader pairs the rewritten download records with the tables.
  const jnx::File_t::TileMap_t& layer1 = read.Tiles().at(1);
  ASSERT_EQ(layer1.size(), 2u);
  EXPECT_EQ(layer1.find(0)->second->Info()->mState, jnx::eDownloadComplete);
  EXPECT_EQ(layer1.find(1)->second->Info()->mState, jnx::eDownloadFailed);
  std::vector<uint8_t> image;
  read.ReadImageData(*layer1.find(0)->second, image);
  EXPECT_EQ(DjpegSize(folder, image), "16x16");

  EXPECT_TRUE(read.QueueFailedDownloads());
  EXPECT_FALSE(read.QueueFailedDownloads());
  read.CloseFile();
  jnx::File_t again;
  again.Read(path);
  EXPECT_FALSE(again.HasFailedDownloads());
  EXPECT_TRUE(again.HasIncompleteDownloads());
}

// South of the equator and west of Greenwich every edge is negative: the header, the tile
// records and the download records keep the signs.
TEST_F(JnxWrite, BoxesSouthAndWestKeepTheirSigns) {
  const geo::Box_t area = jnx_test_files::Box(-10 * kDegree, -60 * kDegree, -12 * kDegree, -62 * kDegree);
  const geo::Box_t quarter = jnx_test_files::Box(-11 * kDegree, -61 * kDegree, -12 * kDegree, -62 * kDegree);
  jnx::File_t file(0, 4, jnx_test_files::Overlay(L"South", area));
  file.AddTile(jnx_test_files::OverlayTile(folder.PathOf("none"), 1, 10.0, quarter, "sw"));
  const std::wstring path = folder.PathOf("south.jnx");
  file.WriteSkeleton(path);
  jnx::File_t read;
  read.Read(path);
  EXPECT_EQ(read.Box(), area);
  glo::SmartPtr_t<jnx::Tile_t> tile = read.GetTile(0);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->Metadata().mBox, quarter);
  EXPECT_EQ(tile->Info()->mTileBox, quarter);
  EXPECT_EQ(tile->Info()->mMapBox, quarter);
}

// A 32 x 16 image whose tile the overlay asked for only in part is cut to that part.
TEST_F(JnxWrite, DownloadCrossingTheMapBoxIsCut) {
  // Across the 180-degree meridian: the image covers 1600 semicircles, half of them on each
  // side; the overlay asked for the 200 from 400 to 600 east of its west edge, pixels 8 to
  // 12, which only the eastward distance between the east edges finds.
  const int32_t west = INT32_MAX - 799;
  struct Case_t {
    const char* name;
    geo::Box_t overlayBox, imageBox, tileBox;
    const char* size;
  } const cases[] = {
      {"western half", box, jnx_test_files::Box(kDegree, 2 * kDegree, 0, 0), jnx_test_files::Box(kDegree, kDegree, 0, 0),
       "16x16"},
      {"across the meridian", jnx_test_files::Box(kDegree, -178 * kDegree, 0, 178 * kDegree),
       jnx_test_files::Box(kDegree, INT32_MIN + 800, 0, west), jnx_test_files::Box(kDegree, west + 600, 0, west + 400),
       "4x16"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    jnx::File_t file(0, 4, jnx_test_files::Overlay(L"Trail", c.overlayBox));
    gdb::JnxTile_t tile = Waiting(0);
    tile.ImageBox(c.imageBox);
    tile.TileBox(c.tileBox);
    file.AddTile(tile);
    const std::wstring path = folder.PathOf("cut.jnx");
    file.WriteSkeleton(path);
    file.DownloadCompleted(0, folder.MakeFile("wide.jpg", jnx_test_files::Jpeg(32, 16)));
    file.AllDownloadsCompleted();
    jnx::File_t read;
    read.Read(path);
    glo::SmartPtr_t<jnx::Tile_t> cut = read.GetTile(0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Info()->mState, jnx::eDownloadComplete);
    EXPECT_EQ(std::to_string(cut->Metadata().mWidth) + "x" + std::to_string(cut->Metadata().mHeight), c.size);
    std::vector<uint8_t> image;
    read.ReadImageData(*cut, image);
    EXPECT_EQ(DjpegSize(folder, image), c.size);
  }
}

TEST_F(JnxWrite, MigrationWritesTheImagesAndDrawOrderOnlyFromVersion4) {
  // Complete tiles whose image files the geodata layer keeps in the tile form.
  const Bytes jpeg = jnx_test_files::Jpeg(16, 16, 5);
  for (uint32_t version : {3u, 4u}) {
    SCOPED_TRACE(version);
    jnx::File_t file(6, version, overlay);
    for (int i = 0; i < 2; ++i) {
      gdb::JnxTile_t tile = Waiting(i);
      tile.SetImagePath(folder.MakeFile("tile" + std::to_string(i), jpeg), false);
      tile.DownloadState(gdb::JnxTile_t::Completed);  // brings the file into the tile form
      file.AddTile(tile);
    }
    file.AddTile(Waiting(2));
    const std::wstring path = folder.PathOf("migrated" + std::to_string(version) + ".jnx");
    jnx_test_files::SilentProgress_t progress;
    progress.Total(3);
    file.WriteMigration(path, progress);
    EXPECT_EQ(progress.Completed(), 3u);
    file.DrawOrder(12);
    jnx::File_t read;
    read.Read(path);
    EXPECT_EQ(read.ReservedValue(), 6u);
    EXPECT_EQ(read.DrawOrder(), version >= 4 ? 12u : 30u);
    EXPECT_EQ(read.Layers().at(1).mTileCount, 2u);
    for (uint32_t id : {0u, 1u}) {
      std::vector<uint8_t> image;
      read.ReadImageData(*read.GetTile(id), image);
      EXPECT_EQ(Bytes(image.begin(), image.end()), jpeg);
    }
    EXPECT_EQ(read.GetTile(2)->Metadata().mSize, 0u);
  }
}

TEST_F(JnxWrite, SkeletonBytesFollowTheTables) {
  // One waiting tile in layer 1 of a version 4 file, assembled by hand field by field.
  jnx::File_t file(0, 4, overlay);
  gdb::JnxTile_t tile = Waiting(0);
  // Four different edges, so that a field written out of its place shows.
  const geo::Box_t edges = jnx_test_files::Box(2 * kDegree, 3 * kDegree, kDegree, kDegree / 2);
  tile.TileBox(edges);
  tile.ImageBox(edges);
  file.AddTile(tile);
  const std::wstring path = folder.PathOf("exact.jnx");
  file.WriteSkeleton(path);

  jnx_test_files::Assembler_t a;
  a.U32(4).U32(0).S32(4 * kDegree).S32(4 * kDegree).S32(0).S32(0).U32(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(30);
  const std::size_t mainEntry = a.Size();
  a.U32(0).U32(0).U32(12345).U32(0).Text("");
  a.U32(9).Text("Trail").Text("T2").Text("T3").U16(9).Text("T4");
  a.U32(1).Text("one").Text("1").Text("a").U32(1);  // the provider record of layer 1 only
  a.S32(2).U32(1);
  const std::size_t suppEntry = a.Size();
  a.U32(1).U32(0).U32(12345).U32(0).Text("");
  a.U32(1).U32(0).S32(0).Text("key-0");
  for (int box = 0; box < 2; ++box) a.U8(0).S32(2 * kDegree).S32(3 * kDegree).U8(0).S32(kDegree).S32(kDegree / 2).U8(0);
  const auto table = static_cast<uint32_t>(a.Size());
  a.PatchU32(mainEntry + 4, table);
  a.PatchU32(suppEntry + 4, table);  // the main table is empty: the supplemental one starts there too
  a.S32(2 * kDegree).S32(3 * kDegree).S32(kDegree).S32(kDegree / 2).U16(16).U16(16).U32(0).U32(0);
  a.EndMarker();
  EXPECT_EQ(ReadBytes(path), a.bytes);
}

TEST_F(JnxWrite, DownloadRecordWithEmptyMapBox) {
  jnx::File_t file(0, 4, overlay);
  gdb::JnxTile_t tile = Waiting(0);
  tile.TileBox(geo::Box_t());
  // The tile's own box lies in the file's box, but the record's map box is empty.
  glo::SmartPtr_t<jnx::TileInfo_t> info(
      new jnx::TileInfo_t(0, jnx::eDownloadWaiting, "k", jnx_test_files::Box(kDegree, kDegree, 0, 0), geo::Box_t()));
  jnx::TileMetadata_t metadata;
  metadata.BoundingBox(jnx_test_files::Box(kDegree, kDegree, 0, 0));
  file.AddTile(glo::SmartPtr_t<jnx::Tile_t>(new jnx::Tile_t(L"", metadata, 1, info)), jnx::Layer_t(0, 1000, 1, 0, L""));
  const std::wstring path = folder.PathOf("empty-map-box.jnx");
  file.WriteSkeleton(path);
  jnx::File_t read;
  read.Read(path);
  ASSERT_EQ(read.Supplemental().mTileInfos.size(), 1u);
  EXPECT_TRUE(read.Supplemental().mTileInfos[0]->mMapBox.IsEmpty());
  EXPECT_EQ(read.Supplemental().mTileInfos[0]->mTileBox.North(), kDegree);
  // The record: id, state, "k\0", box of 19 bytes, empty box of 1 byte.
  const uint64_t position = read.Supplemental().mTileInfos[0]->mRecordPosition;
  const Bytes bytes = ReadBytes(path);
  EXPECT_EQ(bytes[position + 8 + 2 + 19], 1);
  // The download of that tile fails (nothing to cut to) and is recorded so.
  file.DownloadCompleted(0, folder.MakeFile("img.jpg", jnx_test_files::Jpeg(16, 16)));
  EXPECT_TRUE(file.HasFailedDownloads());
}

TEST_F(JnxWrite, FileWithoutBoxCannotBeWritten) {
  jnx::File_t file(0, 4, jnx_test_files::Overlay(L"x", geo::Box_t()));
  EXPECT_THROW(file.WriteSkeleton(folder.PathOf("nobox.jnx")), base::except::OutOfRange_t);
  jnx::File_t outside(0, 4, overlay);
  gdb::JnxTile_t far = Waiting(0);
  far.TileBox(jnx_test_files::Box(-kDegree, -kDegree, -2 * kDegree, -2 * kDegree));
  EXPECT_THROW(outside.AddTile(far), base::except::OutOfRange_t);
}

}  // namespace
