// Map image creation over installed test products: the written image read back with the
// disk-image reader, its description file decoded from the record table, the trimmed
// traffic files read with the traffic reader; the checks and messages; cancels and
// failures that leave nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "DSK_Exception.h"
#include "DSK_Geometry.h"
#include "DSK_PartitionParams.h"
#include "GDB_Volume.h"
#include "GDX_DeviceServices.h"
#include "GLO_Exception.h"
#include "MIC_CreateMapImage.h"
#include "MIC_FamilyMaps.h"
#include "MIC_MapBuilder.h"
#include "MIC_MapServices.h"
#include "MIC_SizeEstimate.h"
#include "MIC_SizeEstimateCache.h"
#include "MIC_TrafficBuilder.h"
#include "MicImageSupport.h"
#include "MPL_TrafficMessaging.h"
#include "TLX_TestFolder.h"
#include "TRF_Reader.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"

namespace mic_image_test {

using namespace mic_image_support;
using namespace tlx::mapbuild::image;

std::string Upper8(uint32_t n) { return base::string::ToUtf8(mic::EightDigits(n)); }

// Family A: product 1 with a plain map carrying ".DEM", ".NOD" and "desktop.ini", a
// compressed map and a third map; product 2 (number 7) with one map; a type file and a
// traffic file over all four maps. Family B: one product of two maps and a traffic file.
struct TwoFamilies_t {
  TwoFamilies_t()
      : products({[] {
                    FamilySpec_t a;
                    ProductSpec_t one;
                    one.name = "Alpine";
                    one.secondName = "Alpine Family";
                    one.parents = {90};
                    one.maps = {{1, 90, 0, false, true, true, true}, {2, 90, 0, true}, {3}};
                    ProductSpec_t two;
                    two.low = 2;
                    two.name = "Alpine Extra";
                    two.number = 7;
                    two.maps = {{11}};
                    a.products = {one, two};
                    a.traffic = true;
                    a.type = true;
                    a.searchIndex = true;
                    a.sortFile = true;
                    return a;
                  }(),
                  [] {
                    FamilySpec_t b;
                    ProductSpec_t one;
                    one.name = "Coast";
                    one.maps = {{21}, {22}};
                    b.products = {one};
                    b.traffic = true;
                    return b;
                  }()}),
        a1(products.Families()[0].productIds[0]),
        a2(products.Families()[0].productIds[1]),
        b1(products.Families()[1].productIds[0]) {}

  ImageProducts_t products;
  uint32_t a1, a2, b1;
  tlx::test::TempFolder_t out{"mic_image_"};
  std::wstring ImagePath() const { return out.PathOf("MAPS.IMG"); }
};

struct Run_t {
  RecordingMessageBox_t box;
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  Phases_t phases;
  explicit Run_t(std::string cancelAt = "") : phases(&cancel, std::move(cancelAt)) {}

  void Create(std::wstring const& path, gdb::Database_t const& selection,
              glo::Optional_t<unsigned long long> const& limit = {}, bool dem = true,
              glo::Optional_t<std::wstring> const& partNumber = {}) {
    // The caller's temporary image file, created before the call.
    { std::ofstream create(base::string::ToUtf8(path), std::ios::binary | std::ios::trunc); }
    mic::CreateMapImage(box, progress, cancel, phases, path, selection, L"Test Unit", limit, partNumber, dem, false,
                        false);
  }
};

std::vector<uint32_t> TrafficMaps(Bytes const& file, tlx::test::TempFolder_t& folder) {
  mpl::TrafficMessaging_t traffic(folder.MakeFile("READ.TRF", tlx::test::Bytes(file.begin(), file.end())));
  std::vector<uint32_t> ids;
  trf::TRF_Reader_t::GetMapIdList(&traffic.WorkArea(), ids);
  // Map id 0 stands for records on no map.
  ids.erase(std::remove(ids.begin(), ids.end(), 0u), ids.end());
  return ids;
}

TEST(MicImage, TwoFamilySelectionWritesMapsDescriptionAndFamilyFiles) {
  TwoFamilies_t f;
  mic::MapImgDatabase_t const selection =
      Select(f.products, {{f.a1, 1}, {f.a1, 2}, {f.a2, 11}, {f.b1, 21}, {f.b1, 22}});
  for (bool const dem : {true, false}) {
    SCOPED_TRACE(dem);
    Run_t run;
    run.Create(f.ImagePath(), *selection.mDatabase, {}, dem, std::wstring(L"006-D1234-00"));
    EXPECT_EQ(run.phases.seen, (std::vector<std::string>{"mdr", "trf", "img"}));
    EXPECT_TRUE(run.box.texts.empty());
    Image_t const image = ReadImage(f.ImagePath());
    EXPECT_EQ(image.partNumber, L"006-D1234-00");

    std::string const a8 = Upper8(f.a1 >> 16);
    // The indexed family's trimmed index, sort file and companion city index.
    std::set<std::string> expected{"PLOTVANE.PVN", "FAMILY.TYP", a8 + ".TRF", Upper8(f.b1 >> 16) + ".TRF",
                                   a8 + ".MDR", a8 + ".SRT", a8 + ".MD2"};
    for (auto const& key : std::vector<std::pair<uint32_t, uint32_t>>{{f.a1, 1}, {f.a1, 2}, {f.a2, 11}, {f.b1, 21},
                                                                      {f.b1, 22}}) {
      for (tlx::mapbuild::ImageFile_t const& file : f.products.Maps().at(key).files) {
        if (file.name == "desktop.ini" || (!dem && file.name.find(".DEM") != std::string::npos)) continue;
        expected.insert(file.name);
        ASSERT_TRUE(image.files.count(file.name)) << file.name;
        EXPECT_EQ(image.files.at(file.name), file.bytes) << file.name;
      }
    }
    std::set<std::string> names;
    for (auto const& [name, bytes] : image.files) names.insert(name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(image.files.at("FAMILY.TYP"), f.products.Families()[0].type);
    EXPECT_EQ(image.files.at(a8 + ".SRT"), f.products.Families()[0].sortFile);
    EXPECT_LT(image.files.at(a8 + ".MDR").size(), f.products.Families()[0].searchIndex.size());

    // The traffic files keep the selected maps only: 70001, 70002 and 70004 of family A
    // (map 3, number 70003, is not selected), both maps of family B.
    tlx::test::TempFolder_t scratch{"mic_read_"};
    EXPECT_EQ(TrafficMaps(image.files.at(Upper8(f.a1 >> 16) + ".TRF"), scratch),
              (std::vector<uint32_t>{70001, 70002, 70004}));
    EXPECT_EQ(TrafficMaps(image.files.at(Upper8(f.b1 >> 16) + ".TRF"), scratch),
              (std::vector<uint32_t>{70001, 70002}));

    // The description file: the map records of the maps whose main file is in the image,
    // in directory order, then one product record per product, the volume, the texts.
    std::vector<PvnRecord_t> const records = DecodePvn(image.files.at("PLOTVANE.PVN"));
    std::string kinds;
    for (PvnRecord_t const& r : records) kinds += r.type;
    EXPECT_EQ(kinds, "LLLLLPPPVFFF");
    std::map<std::pair<uint32_t, uint32_t>, MapRecord_t> maps;
    for (PvnRecord_t const& r : records) {
      if (r.type != 'L') continue;
      MapRecord_t const m = DecodeMapRecord(r.payload);
      maps[{m.productId, m.mapId}] = m;
    }
    ASSERT_EQ(maps.size(), 5u);
    EXPECT_EQ(maps[std::make_pair(f.a1, 1u)].numbers, (std::vector<uint32_t>{70001}));
    EXPECT_EQ(maps[std::make_pair(f.a1, 2u)].numbers, (std::vector<uint32_t>{70002}));
    EXPECT_EQ(maps[std::make_pair(f.a2, 11u)].numbers, (std::vector<uint32_t>{70004}));
    EXPECT_EQ(maps[std::make_pair(f.b1, 22u)].numbers, (std::vector<uint32_t>{70002}));
    EXPECT_EQ(maps[std::make_pair(f.a1, 1u)].productName, "Alpine");
    EXPECT_EQ(maps[std::make_pair(f.a1, 1u)].mapName, "Map 1");
    EXPECT_EQ(maps[std::make_pair(f.a1, 1u)].region, "Area 90");
    EXPECT_EQ(maps[std::make_pair(f.b1, 21u)].region, "");
    // Products ascending: number and completeness (family B's whole index is kept).
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> productRecords;
    for (PvnRecord_t const& r : records) {
      if (r.type != 'P') continue;
      PvnReader_t in{r.payload};
      uint32_t const id = in.U32(), number = in.U16(), complete = in.U32();
      productRecords.emplace_back(id, number, complete);
    }
    EXPECT_EQ(productRecords, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                                  {f.a1, 0, 0}, {f.a2, 7, 0}, {f.b1, 0, 1}}));
    PvnReader_t volume{records[8].payload};
    EXPECT_EQ(volume.String(), "MY MAPS");
    EXPECT_EQ(records[8].payload.back(), 0);  // the label was set by hand
    PvnReader_t text{records[9].payload};
    EXPECT_EQ(text.U32(), f.a1);
    EXPECT_EQ(text.String(), "Alpine Family");
    EXPECT_TRUE(LeftBehind().empty());
  }
}

// A family with a search index but no sort file: the image holds its trimmed index and its
// companion city index, and no sort file.
TEST(MicImage, SearchIndexWithoutSortFileGivesIndexAndCompanionOnly) {
  FamilySpec_t family;
  ProductSpec_t product;
  product.maps = {{1}, {2}, {3}};
  family.products = {product};
  family.searchIndex = true;
  ImageProducts_t const products({family});
  uint32_t const a = products.Families()[0].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{a, 1}, {a, 3}});
  tlx::test::TempFolder_t out{"mic_image_"};
  Run_t run;
  run.Create(out.PathOf("MAPS.IMG"), *selection.mDatabase);
  EXPECT_TRUE(run.box.texts.empty());
  std::set<std::string> familyFiles;
  for (auto const& [name, bytes] : ReadImage(out.PathOf("MAPS.IMG")).files)
    if (name.rfind(Upper8(a >> 16), 0) == 0) familyFiles.insert(name);
  std::string const a8 = Upper8(a >> 16);
  EXPECT_EQ(familyFiles, (std::set<std::string>{a8 + ".MDR", a8 + ".MD2"}));
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

TEST(MicImage, EstimateBoundsTheImageAndMatchesTheLayout) {
  TwoFamilies_t f;
  // An empty selection: the trial description file (a volume record) and the root.
  mic::MapImgDatabase_t const empty = Select(f.products, {});
  EXPECT_EQ(mic::GetSizeEstimate(*empty.mDatabase, true, false), mic::GetMapsSize(*empty.mDatabase, true, false));
  EXPECT_EQ(mic::GetMapsSize(*empty.mDatabase, true, false), 512u * 11);

  // Generated selections: never below the size of the image then written.
  std::vector<std::pair<uint32_t, uint32_t>> const all{{f.a1, 1}, {f.a1, 2}, {f.a1, 3}, {f.a2, 11},
                                                       {f.b1, 21}, {f.b1, 22}};
  for (unsigned mask = 1; mask < 64; mask += 3) {
    std::vector<std::pair<uint32_t, uint32_t>> chosen;
    for (unsigned i = 0; i < all.size(); ++i) {
      if (mask & (1u << i)) chosen.push_back(all[i]);
    }
    mic::MapImgDatabase_t const selection = Select(f.products, chosen);
    for (bool const dem : {true, false}) {
      SCOPED_TRACE(testing::Message() << mask << " " << dem);
      uint64_t const estimate = mic::GetSizeEstimate(*selection.mDatabase, dem, false);
      EXPECT_LE(mic::GetMapsSize(*selection.mDatabase, dem, false), estimate);
      Run_t run;
      run.Create(f.ImagePath(), *selection.mDatabase, {}, dem);
      Image_t const image = ReadImage(f.ImagePath());
      uint64_t used = 0;
      for (auto const& [name, bytes] : image.files) used += (bytes.size() + 511) / 512 * 512;
      EXPECT_LE(used, estimate);
    }
  }
}

// The trial description file is sized from what was written: one that the temporary
// folder cannot take in full (here a device that is always full) is an error, not a
// short file that would undersize the image.
TEST(MicImage, ADescriptionFileNotWrittenInFullIsAnError) {
  TwoFamilies_t f;
  mic::MapImgDatabase_t const selection = Select(f.products, {{f.a1, 1}, {f.b1, 21}});
  std::vector<uint64_t> sizes;
  EXPECT_THROW(mic::GetMapSizes(sizes, *selection.mDatabase, L"/dev/full", true, false), glo::Exception_t);
  sizes.clear();
  std::wstring const trial = f.out.PathOf("TRIAL.PVN");
  mic::GetMapSizes(sizes, *selection.mDatabase, trial, true, false);
  ASSERT_FALSE(sizes.empty());
  EXPECT_GT(win::FileSize(trial), 0u);
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), win::FileSize(trial)), sizes.end());
}

// The largest layout, exactly 0x800000 sectors, is 4 GiB: the product of blocks and block
// size must not wrap to 0 in 32 bits. 130 files of whole 128 KiB blocks fill 32,766 blocks
// of 128 KiB with a root directory of 2; at 64 KiB blocks they would need 65,536.
TEST(MicImage, TheLargestLayoutIsFourGibibytes) {
  std::vector<uint64_t> sizes(129, 0x20000u);
  sizes.push_back(uint64_t{32637} * 0x20000u);
  dsk::UsedBlocks_t const used(std::vector<unsigned long>(sizes.begin(), sizes.end()));
  ASSERT_EQ(uint64_t{used.TotalBlocks()} << used.BlockShift(), 0x800000u);
  EXPECT_EQ(mic::LaidOutBytes(sizes), 0x100000000ull);
  sizes.push_back(512);
  EXPECT_THROW(mic::LaidOutBytes(sizes), dsk::ExceededMaxDiskSize_t);
}

TEST(MicImage, FreeSpaceAndLimitChecks) {
  TwoFamilies_t f;
  mic::MapImgDatabase_t const selection = Select(f.products, {{f.a1, 1}, {f.b1, 21}});
  uint64_t const estimate = mic::GetSizeEstimate(*selection.mDatabase, true, false);
  uint64_t const mapsSize = mic::GetMapsSize(*selection.mDatabase, true, false);
  std::wstring const outOfRoom = win::ResourceString(L"gdx", L"IDS_GDX_48", __FILE__, __LINE__, L"");

  // Exactly the free space passes; one byte more shows the message and stops.
  mic::SetFreeSpaceQuery([estimate](std::wstring const&) { return estimate; });
  {
    Run_t run;
    run.Create(f.ImagePath(), *selection.mDatabase);
    EXPECT_TRUE(run.box.texts.empty());
  }
  mic::SetFreeSpaceQuery([estimate](std::wstring const&) { return estimate - 1; });
  {
    Run_t run;
    EXPECT_THROW(run.Create(f.ImagePath(), *selection.mDatabase), glo::ExitThread_t);
    EXPECT_EQ(run.box.texts, std::vector<std::wstring>{outOfRoom});
    EXPECT_EQ(run.box.styles, std::vector<unsigned>{48});
    EXPECT_TRUE(run.phases.seen.empty());
  }
  mic::SetFreeSpaceQuery(nullptr);

  // The maps size above the limit: the estimate and the limit in the message.
  {
    Run_t run;
    EXPECT_THROW(run.Create(f.ImagePath(), *selection.mDatabase, mapsSize - 1), glo::ExitThread_t);
    std::wstring const expected = win::ResourceString(
        L"gdx", L"IDS_GDX_47", __FILE__, __LINE__,
        std::vector<std::wstring>{win::FileSizeString(estimate), win::FileSizeString(mapsSize - 1)});
    EXPECT_EQ(run.box.texts, std::vector<std::wstring>{expected});
  }
  // A limit at or beyond 4 GiB, and no limit, give the largest geometry for 0xFFFFFFFF.
  uint32_t const largest = [] {
    return dsk::LargestGeometryFittingIn(0xFFFFFFFFu).Capacity();
  }();
  for (glo::Optional_t<unsigned long long> const& limit :
       {glo::Optional_t<unsigned long long>(), glo::Optional_t<unsigned long long>(0x100000000ull)}) {
    Run_t run;
    run.Create(f.ImagePath(), *selection.mDatabase, limit);
    EXPECT_EQ(ReadImage(f.ImagePath()).capacity, largest);
  }
}

// A map whose files bear names the image cannot hold (nine digits) stays off the image:
// with its main file not copied, the description file has no map record for it, and its
// product, with no map in the image, no product record.
TEST(MicImage, AMapWhoseMainFileWasNotCopiedHasNoMapRecord) {
  FamilySpec_t family;
  ProductSpec_t one;
  one.maps = {{1}};
  ProductSpec_t two;
  two.low = 2;
  two.maps = {{123456789}};
  family.products = {one, two};
  ImageProducts_t const products({family});
  uint32_t const p1 = products.Families()[0].productIds[0], p2 = products.Families()[0].productIds[1];
  mic::MapImgDatabase_t const selection = Select(products, {{p1, 1}, {p2, 123456789}});
  tlx::test::TempFolder_t out{"mic_image_"};
  Run_t run;
  run.Create(out.PathOf("MAPS.IMG"), *selection.mDatabase);
  EXPECT_TRUE(run.box.texts.empty());
  Image_t const image = ReadImage(out.PathOf("MAPS.IMG"));
  std::set<std::string> expected{"PLOTVANE.PVN"};
  for (tlx::mapbuild::ImageFile_t const& file : products.Maps().at({p1, 1}).files) expected.insert(file.name);
  std::set<std::string> names;
  for (auto const& [name, bytes] : image.files) names.insert(name);
  EXPECT_EQ(names, expected);
  std::string kinds;
  std::vector<MapRecord_t> maps;
  std::vector<uint32_t> productIds;
  for (PvnRecord_t const& r : DecodePvn(image.files.at("PLOTVANE.PVN"))) {
    kinds += r.type;
    if (r.type == 'L') maps.push_back(DecodeMapRecord(r.payload));
    if (r.type == 'P') productIds.push_back(PvnReader_t{r.payload}.U32());
  }
  EXPECT_EQ(kinds.substr(0, 3), "LPV");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].productId, p1);
  EXPECT_EQ(maps[0].mapId, 1u);
  EXPECT_EQ(productIds, std::vector<uint32_t>{p1});
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// A map file that grew after installation overfills the image sized from the recorded
// sizes: dsk::DiskFull_t while writing. With no limit the user is told of too little space
// (not a silent stop); with a limit, of the selection being too large for the device.
TEST(MicImage, AFullDiskWhileWritingIsReported) {
  FamilySpec_t family;
  ProductSpec_t product;
  product.maps = {{1}, {2}};
  family.products = {product};
  ImageProducts_t const products({family});
  uint32_t const p = products.Families()[0].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{p, 1}, {p, 2}});
  uint64_t const estimate = mic::GetSizeEstimate(*selection.mDatabase, true, false);
  // The map's label file grows by a megabyte behind the product's back.
  std::filesystem::path grown;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(products.Folder())) {
    if (entry.path().extension() == ".LBL" && entry.path().parent_path().filename() == "00000002") grown = entry.path();
  }
  ASSERT_FALSE(grown.empty());
  { std::ofstream(grown, std::ios::binary | std::ios::app) << std::string(1 << 20, '\0'); }
  ASSERT_EQ(mic::GetSizeEstimate(*selection.mDatabase, true, false), estimate);  // the recorded sizes
  unsigned long long const limit = 0x40000000;
  std::wstring const outOfRoom = win::ResourceString(L"gdx", L"IDS_GDX_48", __FILE__, __LINE__, L"");
  std::wstring const tooLarge = mic::ExcessText(static_cast<unsigned>(estimate), limit);
  for (auto const& [sizeLimit, text] : std::vector<std::pair<glo::Optional_t<unsigned long long>, std::wstring>>{
           {{}, outOfRoom}, {limit, tooLarge}}) {
    SCOPED_TRACE(sizeLimit.IsKnown());
    tlx::test::TempFolder_t out{"mic_image_"};
    Run_t run;
    EXPECT_THROW(run.Create(out.PathOf("MAPS.IMG"), *selection.mDatabase, sizeLimit), glo::ExitThread_t);
    EXPECT_EQ(run.phases.seen, (std::vector<std::string>{"mdr", "trf", "img"}));
    EXPECT_EQ(run.box.texts, std::vector<std::wstring>{text});
    EXPECT_EQ(run.box.styles, std::vector<unsigned>{48});
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
  }
}

// Files that came into a map's folder after installation are copied too, but the root
// folder is sized from the recorded file lists: when the extra entries do not fit, the
// creation fails instead of handing over an image whose folder lost them.
TEST(MicImage, ARootFolderThatCannotTakeTheFilesIsAnError) {
  FamilySpec_t family;
  ProductSpec_t product;
  product.maps = {{1}};
  family.products = {product};
  ImageProducts_t const products({family});
  uint32_t const p = products.Families()[0].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{p, 1}});
  std::filesystem::path folder;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(products.Folder())) {
    if (entry.path().extension() == ".LBL" && entry.path().parent_path().filename() == "00000001") {
      folder = entry.path().parent_path();
    }
  }
  ASSERT_FALSE(folder.empty());
  for (int i = 0; i < 64; ++i) {
    std::string name = "EXTRA" + std::to_string(100 + i) + ".TXT";
    std::ofstream(folder / name, std::ios::binary) << "";
  }
  tlx::test::TempFolder_t out{"mic_image_"};
  Run_t run;
  // The user hears of too little room, as of any disk that runs full while writing.
  EXPECT_THROW(run.Create(out.PathOf("MAPS.IMG"), *selection.mDatabase), glo::ExitThread_t);
  EXPECT_EQ(run.box.texts, std::vector<std::wstring>{win::ResourceString(L"gdx", L"IDS_GDX_48", __FILE__, __LINE__, L"")});
  EXPECT_EQ(run.box.styles, std::vector<unsigned>{48});
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// A maps database that holds several maps: the description file lists every one of their
// numbers, so it outgrows a trial file written from the selection's own (empty) number
// lists. The partition must still take it, and the estimate must not fall below it.
TEST(MicImage, MapsDatabasesOfManyMapsFitTheirDescriptionFile) {
  FamilySpec_t family;
  ProductSpec_t product;
  MapSpec_t many;
  many.regionId = 1;
  many.extraMaps = 200;
  product.maps = {many, {2}};
  family.products = {product};
  ImageProducts_t const products({family});
  uint32_t const p = products.Families()[0].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{p, 1}, {p, 2}});
  uint64_t const estimate = mic::GetSizeEstimate(*selection.mDatabase, true, false);
  tlx::test::TempFolder_t out{"mic_image_"};
  Run_t run;
  ASSERT_NO_THROW(run.Create(out.PathOf("MAPS.IMG"), *selection.mDatabase));
  EXPECT_EQ(run.box.texts, std::vector<std::wstring>{});
  Image_t const image = ReadImage(out.PathOf("MAPS.IMG"));
  uint64_t used = 0;
  for (auto const& [name, bytes] : image.files) used += (bytes.size() + 511) / 512 * 512;
  EXPECT_LE(used, estimate);
  std::vector<uint32_t> numbers;
  for (PvnRecord_t const& record : DecodePvn(image.files.at("PLOTVANE.PVN"))) {
    if (record.type != 'L') continue;
    MapRecord_t const map = DecodeMapRecord(record.payload);
    if (map.mapId == 1) numbers = map.numbers;
  }
  EXPECT_EQ(numbers.size(), 201u);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// Two selected maps of two families whose maps databases name their files alike: the
// later copy takes the name's place whole. The first family's label file is the larger (it
// carries the search index's street names), and a copy over it must not keep its tail.
TEST(MicImage, AFileCopiedOverASameNamedOneIsReplacedWhole) {
  FamilySpec_t indexed;
  ProductSpec_t first;
  first.maps = {{5}};
  indexed.products = {first};
  indexed.searchIndex = true;
  FamilySpec_t plain;
  ProductSpec_t second;
  second.name = "Other Maps";
  second.maps = {{5}};
  plain.products = {second};
  ImageProducts_t const products({indexed, plain});
  uint32_t const a = products.Families()[0].productIds[0];
  uint32_t const b = products.Families()[1].productIds[0];
  ASSERT_LT(a, b);  // the selection's order: the plain family's map is copied last
  auto const& aFiles = products.Maps().at({a, 5}).files;
  auto const& bFiles = products.Maps().at({b, 5}).files;
  auto const sizeOf = [](std::vector<tlx::mapbuild::ImageFile_t> const& files, std::string const& ext) {
    for (auto const& file : files)
      if (file.name.size() > 4 && file.name.substr(file.name.size() - 4) == ext) return file.bytes.size();
    return std::size_t{0};
  };
  ASSERT_GT(sizeOf(aFiles, ".LBL"), sizeOf(bFiles, ".LBL"));
  mic::MapImgDatabase_t const selection = Select(products, {{a, 5}, {b, 5}});
  tlx::test::TempFolder_t out{"mic_image_"};
  Run_t run;
  run.Create(out.PathOf("MAPS.IMG"), *selection.mDatabase);
  Image_t const image = ReadImage(out.PathOf("MAPS.IMG"));
  for (tlx::mapbuild::ImageFile_t const& file : bFiles) {
    SCOPED_TRACE(file.name);
    ASSERT_EQ(image.files.count(file.name), 1u);
    EXPECT_EQ(image.files.at(file.name), file.bytes);
  }
}

TEST(MicImage, CancelInEachPhaseLeavesNothingBehind) {
  TwoFamilies_t f;
  mic::MapImgDatabase_t const selection = Select(f.products, {{f.a1, 1}, {f.a1, 2}, {f.b1, 21}});
  for (std::string const phase : {"before", "mdr", "trf", "img"}) {
    SCOPED_TRACE(phase);
    Run_t run(phase);
    if (phase == "before") run.cancel.Set();
    bool stopped = false;
    try {
      run.Create(f.ImagePath(), *selection.mDatabase);
    } catch (glo::ExitThread_t const&) {
      stopped = true;
    } catch (glo::Terminate_t const&) {
      stopped = true;
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(run.box.texts.empty());
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
  }
  // A failure: a map whose files are gone (of the family without a search index, whose
  // companion build would read the map's street names first).
  std::filesystem::remove_all(f.products.Folder() / std::to_string(f.b1 >> 16) / "p1" / "00000021");
  Run_t run;
  EXPECT_THROW(run.Create(f.ImagePath(), *selection.mDatabase), glo::ExitThread_t);
  ASSERT_EQ(run.box.texts.size(), 1u);
  EXPECT_EQ(run.box.texts[0], win::ResourceString(L"gdx", L"IDS_GDX_98", __FILE__, __LINE__, L"Coast"));
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

TEST(MicImage, FamilyViewsOfASelection) {
  TwoFamilies_t f;
  thr::CancelRequestedFunctor_t const never;
  // Maps of family 0 (no family) give empty views.
  mic::MapImgDatabase_t none;
  none.mDatabase->map_insert(gdb::Map_t(5, gdb::Name_t(L"x"), 0x0000FFFF, L"", L""));
  EXPECT_TRUE(mic::FamilyIdList_t(*none.mDatabase, never).empty());
  EXPECT_TRUE(mic::FamilyMaps_t(*none.mDatabase, never).empty());

  mic::MapImgDatabase_t const selection = Select(f.products, {{f.a2, 11}, {f.a1, 3}, {f.b1, 22}});
  mic::FamilyMaps_t const maps(*selection.mDatabase, never);
  EXPECT_EQ(maps.at(static_cast<uint16_t>(f.a1 >> 16)), (std::vector<uint32_t>{70003, 70004}));
  EXPECT_EQ(maps.at(static_cast<uint16_t>(f.b1 >> 16)), (std::vector<uint32_t>{70002}));
  thr::CancelRequestedFunctor_t cancel;
  cancel.Set();
  EXPECT_THROW(mic::FamilyIdList_t(*selection.mDatabase, cancel), glo::ExitThread_t);
}

TEST(MicImage, TrafficAndTypeBuilders) {
  // Family C's traffic file holds map 70001 only; family D has neither traffic nor type.
  FamilySpec_t c;
  ProductSpec_t product;
  product.maps = {{1}, {2}};
  c.products = {product};
  c.traffic = true;
  c.type = true;
  c.trafficMaps = 1;
  FamilySpec_t d;
  d.products = {product};
  ImageProducts_t const products({c, c, d});
  uint32_t const c1 = products.Families()[0].productIds[0], c2 = products.Families()[1].productIds[0],
                 d1 = products.Families()[2].productIds[0];
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t const never;
  {
    // Two families with traffic on the selected maps: two files in ascending family id.
    mic::MapImgDatabase_t const selection = Select(products, {{c2, 1}, {c1, 1}, {d1, 1}});
    mic::TrafficBuilder_t const traffic(progress, never, *selection.mDatabase);
    ASSERT_EQ(traffic.Files().size(), 2u);
    EXPECT_EQ(traffic.Files()[0], win::AppTempPath() + mic::EightDigits(c1 >> 16) + L".TRF");
    EXPECT_EQ(traffic.Files()[1], win::AppTempPath() + mic::EightDigits(c2 >> 16) + L".TRF");
    EXPECT_EQ(progress.Total(), 100u);
    EXPECT_EQ(progress.Completed(), 100u);
    mic::TypeBuilder_t const types(never, *selection.mDatabase);
    EXPECT_EQ(types.Files(), (std::vector<std::wstring>{products.Families()[0].typeFile,
                                                        products.Families()[1].typeFile}));
  }
  EXPECT_TRUE(LeftBehind().empty());
  {
    // None of the selected maps in the traffic file: no file, nothing listed.
    mic::MapImgDatabase_t const selection = Select(products, {{c1, 2}});
    mic::TrafficBuilder_t const traffic(progress, never, *selection.mDatabase);
    EXPECT_TRUE(traffic.Files().empty());
    EXPECT_TRUE(LeftBehind().empty());
  }
  {
    // A traffic file that has gone is skipped by the estimate and the builder alike.
    std::filesystem::remove(base::string::ToUtf8(products.Families()[1].trafficFile));
    mic::MapImgDatabase_t const selection = Select(products, {{c2, 1}});
    EXPECT_NO_THROW(mic::GetSizeEstimate(*selection.mDatabase, true, false));
    mic::TrafficBuilder_t const traffic(progress, never, *selection.mDatabase);
    EXPECT_TRUE(traffic.Files().empty());
  }
  {
    // A link planted at the output name is replaced, never followed.
    tlx::test::TempFolder_t victim{"mic_victim_"};
    std::wstring const target = victim.MakeFile("KEEP", tlx::test::Bytes{1, 2, 3});
    std::filesystem::path const planted =
        base::string::ToUtf8(win::AppTempPath() + mic::EightDigits(c1 >> 16) + L".TRF");
    std::filesystem::create_symlink(base::string::ToUtf8(target), planted);
    mic::MapImgDatabase_t const selection = Select(products, {{c1, 1}});
    {
      mic::TrafficBuilder_t const traffic(progress, never, *selection.mDatabase);
      EXPECT_FALSE(std::filesystem::is_symlink(planted));
    }
    EXPECT_EQ(victim.ReadFile("KEEP"), (tlx::test::Bytes{1, 2, 3}));
  }
}

// Phases reported to a hook, with the name of the run.
class HookedPhases_t : public mic::MapImagePhaseChangeIntf_t {
 public:
  HookedPhases_t(std::string run, std::function<void(std::string const&)> hook) : mRun(std::move(run)), mHook(std::move(hook)) {}
  void BuildingMdr() override { mHook(mRun + " mdr"); }
  void BuildingTrf() override { mHook(mRun + " trf"); }
  void BuildingImg() override { mHook(mRun + " img"); }

 private:
  std::string mRun;
  std::function<void(std::string const&)> mHook;
};

// Two devices served at once share the temporary folders and the estimate cache: the
// second creation waits until the first has ended (its progress stays 0 meanwhile), and
// both images come out whole. The first one pauses in its first phase once the second has
// started, long enough for an unserialised second run to reach its own phases.
TEST(MicImage, TwoCreationsAtOnceRunOneAfterTheOther) {
  TwoFamilies_t f;
  mic::MapImgDatabase_t const selection = Select(f.products, {{f.a1, 1}, {f.a1, 2}, {f.b1, 21}});
  std::mutex logLock;
  std::vector<std::string> log;
  std::promise<void> firstInside, secondStarted;
  std::shared_future<void> const started = secondStarted.get_future().share();
  thr::Progress_t progress[2];
  unsigned secondProgressMeanwhile = 99;
  auto hook = [&](std::string const& entry) {
    {
      std::lock_guard<std::mutex> const guard(logLock);
      log.push_back(entry);
    }
    if (entry != "first mdr") return;
    firstInside.set_value();
    started.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    secondProgressMeanwhile = progress[1].Completed();
  };
  std::string const names[2] = {"first", "second"};
  std::wstring const paths[2] = {f.out.PathOf("ONE.IMG"), f.out.PathOf("TWO.IMG")};
  std::exception_ptr failures[2];
  auto create = [&](int i) {
    try {
      RecordingMessageBox_t box;
      thr::CancelRequestedFunctor_t const never;
      HookedPhases_t phases(names[i], hook);
      { std::ofstream create(base::string::ToUtf8(paths[i]), std::ios::binary | std::ios::trunc); }
      mic::CreateMapImage(box, progress[i], never, phases, paths[i], *selection.mDatabase, L"Test Unit", {}, {}, true,
                          false, false);
      EXPECT_TRUE(box.texts.empty());
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::thread first(create, 0);
  firstInside.get_future().wait();
  std::thread second(create, 1);
  secondStarted.set_value();
  first.join();
  second.join();
  for (std::exception_ptr const& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"first mdr", "first trf", "first img", "second mdr", "second trf",
                                           "second img"}));
  EXPECT_EQ(secondProgressMeanwhile, 0u);
  Image_t const one = ReadImage(paths[0]), two = ReadImage(paths[1]);
  std::set<std::string> names1, names2;
  for (auto const& [name, bytes] : one.files) names1.insert(name);
  for (auto const& [name, bytes] : two.files) names2.insert(name);
  EXPECT_EQ(names1, names2);
  std::string const a8 = Upper8(f.a1 >> 16);
  EXPECT_TRUE(names1.count(a8 + ".MDR") && names1.count(a8 + ".MD2") && names1.count(a8 + ".SRT"));
  for (auto const& [name, bytes] : one.files) {
    // The trimmed index's header carries the time of its trim.
    if (name == a8 + ".MDR") continue;
    Bytes a = bytes, b = two.files.at(name);
    // The companion index's header carries the time of its build (bytes 4 to 10: year,
    // month, day, hour, minute, second), which differs when the two builds straddle a second.
    if (name == a8 + ".MD2" && a.size() > 10 && b.size() > 10) {
      std::fill(a.begin() + 4, a.begin() + 11, uint8_t{0});
      std::fill(b.begin() + 4, b.begin() + 11, uint8_t{0});
    }
    EXPECT_EQ(a, b) << name;
  }
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// The device layer's image builder is map image creation once its services are installed:
// a selection sent to a folder standing in for a removable medium arrives as an image.
TEST(MicImage, DeviceServicesBuildRealImages) {
  TwoFamilies_t f;
  mic::MapImgDatabase_t const selection = Select(f.products, {{f.b1, 21}});
  mic::InstallMapImageServices();
  tlx::test::TempFolder_t medium{"mic_medium_"};
  std::filesystem::create_directories(medium.Path() / "Talvex");
  std::wstring const path = medium.PathOf("Talvex/gmapsupp.img");
  { std::ofstream create(base::string::ToUtf8(path)); }
  RecordingMessageBox_t box;
  gdx::TransferProgress_t progress;
  thr::CancelRequestedFunctor_t const cancel;
  Phases_t phases;
  gdx::MapServices().CreateMapImage(box, progress, cancel, phases, path, *selection.mDatabase, L"Card", {}, {}, true,
                                    false, false);
  Image_t const image = ReadImage(path);
  EXPECT_TRUE(image.files.count("PLOTVANE.PVN"));
  EXPECT_TRUE(image.files.count("00000021.TRE"));
  gdx::InstallMapServices(nullptr);
}

}  // namespace mic_image_test
