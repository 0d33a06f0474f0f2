// The point-symbol image list over built marine tiles: recoloured buoys, lights and
// dangers, made once per key and dropped when the product changes, the symbol lookup that
// asks the list first, and the per-thread lists of the image holder with its road shields.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "FND_Bundle.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_DibSection.h"
#include "GDI_DynamicImageList.h"
#include "GLO_SmartPtr.h"
#include "GLO_WString.h"
#include "MAP_Color.h"
#include "MAP_DisplaySettings.h"
#include "MAP_ImageBroadcaster.h"
#include "MAP_ImageListImpl.h"
#include "MAP_Symbol.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapMarine.h"
#include "TLX_MapTileFolder.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TLX_TypFamily.h"
#include "WIN_Encoding.h"

namespace map_image_list_test {

using tlx::mapbuild::Bytes;

// The placeholder picture every fixed symbol gets here: one pixel of each placeholder
// colour, then one colour that no rule replaces, all opaque (ARGB).
constexpr uint32_t kPicture[] = {0xFFFFFF00, 0xFF00FFFF, 0xFFFF0000, 0xFF00FF00,
                                 0xFFFF00FF, 0xFF0000FF, 0xFF800000, 0xFF123456};
constexpr int kPictureWidth = 4;
constexpr int kPictureHeight = 2;

std::vector<uint8_t> PlaceholderPng() {
  cg::Image_t image(kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) image.Row(y)[x] = kPicture[y * kPictureWidth + x];
  }
  bin::stringstream png;
  gdi::CoreGraphicsImage_t(std::move(image)).ImageToPngStream(png, false);
  std::string const bytes = png.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The item's pixels, row by row.
std::vector<uint32_t> Pixels(glo::SmartPtr_t<gdi::DynamicImageListItem_t> const& item) {
  gdi::DibSection_t dib;
  dib.CreateFromBitmap(item->Image());
  std::vector<uint32_t> out;
  for (unsigned long y = 0; y < dib.Height(); ++y) {
    for (unsigned long x = 0; x < dib.Width(); ++x) out.push_back(dib.At(x, y));
  }
  return out;
}

// A marine tile of navaid records opened as a map of the product.
struct Chart_t {
  tlx::mapbuild::TileFolder_t folder;
  mpl::MapsDatabase_t database;
  mpl::Map_t map;
  std::vector<uint32_t> at;
  Chart_t(uint32_t productId, std::vector<Bytes> const& pieces, uint16_t mapNumber) {
    tlx::mapbuild::MarineTile_t tile = tlx::mapbuild::MarineTile({}, 0, 0, {}, 0, pieces);
    tile.tile.mapNumber = mapNumber;
    uint32_t base = 0;
    folder.Place(tile.Build(&base));
    for (uint32_t p : tile.rgnAt) at.push_back(base + p);
    database = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(folder.PathOf(""))));
    map.Open(productId, database, glo::wstring(tile.tile.name.c_str(), win::AsciiEncoding()), L"");
  }
};

Bytes NavaidRecord(uint8_t buoyColour, uint8_t lightColour) {
  tlx::mapbuild::Navaid_t navaid;
  navaid.buoyColour = buoyColour;
  tlx::mapbuild::NavaidLight_t light;
  light.code = 3;
  light.sectors.push_back({lightColour, 0, 0, 0, 0, 0});
  navaid.lights = {light};
  return tlx::mapbuild::EncodeNavaid(navaid);
}

mpl::Point_t Point(unsigned short type, unsigned char subtype) {
  mpl::Point_t point{};
  point.record.type = type;
  point.record.subtype = subtype;
  return point;
}

// A point whose local fields hold the navaid record at the offset.
mpl::Point_t WithNavaid(mpl::Point_t point, uint32_t offset) {
  point.record.lcl_flds.mode = 4;
  point.record.lcl_flds.style_pos = offset;
  return point;
}

// A buoy whose colours come from its auxiliary bytes 4 and 5.
mpl::Point_t Buoy(unsigned char subtype, uint8_t buoyColour, uint8_t lightColour) {
  mpl::Point_t point = Point(0x0102, subtype);
  point.aux.aux_class = 8;
  point.aux.data.raw[0] = buoyColour;
  point.aux.data.raw[1] = lightColour;
  return point;
}

mpl::Point_t Danger(unsigned char subtype, uint8_t auxClass, uint8_t attribute) {
  mpl::Point_t point = Point(0x0104, subtype);
  point.aux.aux_class = auxClass;
  point.aux.data.raw[1] = attribute;
  return point;
}

// The expected recolouring of the placeholder picture: each placeholder pixel by its
// replacement, the last pixel unchanged.
std::vector<uint32_t> Recoloured(std::vector<uint32_t> const& replacements) {
  std::vector<uint32_t> out(replacements);
  out.push_back(kPicture[7]);
  return out;
}

class MapImageList : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sFolder = new tlx::test::TempFolder_t("map_image_list_");
    std::vector<uint8_t> const png = PlaceholderPng();
    for (int i = 0; i < 164; ++i) sFolder->MakeFile("bundle/Points/" + std::to_string(i) + ".png", png);
    for (int i = 1; i <= 129; ++i) sFolder->MakeFile("bundle/Points/noaa/" + std::to_string(i) + ".png", png);
    for (int i = 0; i < 9; ++i) sFolder->MakeFile("bundle/Shields/" + std::to_string(i) + ".png", png);
  }
  static void TearDownTestSuite() {
    delete sFolder;
    sFolder = nullptr;
  }
  void SetUp() override {
    fnd::Bundle_t::ResetMainForTesting(base::string::ToUtf8(sFolder->PathOf("bundle")));
    map::InitializeColorReplacementTable();
    map::DisplaySettings().NavaidType(map::NavaidNoaa);
  }
  void TearDown() override {
    map::DisplaySettings().NavaidType(map::NavaidNoaa);
    fnd::Bundle_t::ResetMainForTesting();
  }

  static tlx::test::TempFolder_t* sFolder;
};

tlx::test::TempFolder_t* MapImageList::sFolder = nullptr;

TEST_F(MapImageList, PointsThatNeedNoImageOfTheirOwnGetNoValue) {
  Chart_t const chart(0x00120001, {NavaidRecord(1, 2)}, 0x4731);
  map::ImageListImpl_t list;
  ASSERT_EQ(list.Count(), 293u);
  EXPECT_FALSE(list.ImageItem(293).Get());
  EXPECT_EQ(Pixels(list.ImageItem(279)), std::vector<uint32_t>(std::begin(kPicture), std::end(kPicture)));
  struct Case_t {
    char const* what;
    mpl::Point_t point;
  };
  Case_t const cases[] = {
      {"a plain point", Point(0x0016, 0x05)},
      {"a light without a navaid", Point(0x0101, 0x00)},
      {"a buoy of subtype 23", WithNavaid(Buoy(23, 1, 2), chart.at[0])},
      {"a buoy of subtype 24", Buoy(24, 1, 2)},
      {"a danger of subtype 3", Danger(3, 9, 0)},
      {"a danger of subtype 6", Danger(6, 9, 0)},
      {"a danger of subtype 9", Danger(9, 9, 0)},
      {"a danger of subtype 11", Danger(11, 9, 0)},
      {"a danger of subtype 12", Danger(12, 9, 0)},
      {"a danger of subtype 14", Danger(14, 9, 0)},
      {"a danger that is not isolated", Danger(2, 0, 0)},
  };
  for (Case_t const& c : cases) EXPECT_FALSE(list.DynamicSymbolIndex(chart.map, c.point).IsKnown()) << c.what;
  EXPECT_EQ(list.Count(), 293u);
  EXPECT_EQ(list.CurrentProduct(), 0x00120001u);
}

TEST_F(MapImageList, BuoysOfOneKeyShareAnImageAndOtherColoursMakeNewOnes) {
  Chart_t const chart(0x00120001, {}, 0x4732);
  map::ImageListImpl_t list;
  // NOAA symbol of 0x0102/0x16 is 279.
  glo::Optional_t<int> const first = list.DynamicSymbolIndex(chart.map, Buoy(0x16, 7, 1));
  ASSERT_TRUE(first.IsKnown());
  EXPECT_EQ(first.Value(), 293);
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, Buoy(0x16, 7, 1)).Value(), 293);
  glo::Optional_t<int> const second = list.DynamicSymbolIndex(chart.map, Buoy(0x16, 7, 2));
  EXPECT_EQ(second.Value(), 294);
  glo::Optional_t<int> const dark = list.DynamicSymbolIndex(chart.map, Buoy(0x16, 7, 0));
  EXPECT_EQ(dark.Value(), 295);
  EXPECT_EQ(list.Count(), 296u);

  auto const& table = map::ColorReplacementTable();
  auto const& body = table.BouyColors(7);
  for (auto const& [index, lightCode] : {std::pair<int, uint8_t>{293, 1}, {294, 2}}) {
    auto const& light = table.LightColors(lightCode);
    EXPECT_EQ(Pixels(list.ImageItem(index)), Recoloured({body.mYellow, body.mCyan, body.mRed, body.mGreen,
                                                          light.mLight, light.mBlue, light.mDarkRed}))
        << index;
  }
  // Buoy colour 7 is white above and red below; light colour 0 erases the light pixels.
  EXPECT_EQ(Pixels(list.ImageItem(295)),
            Recoloured({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000, 0x00000000, 0x00000000, 0x00000000}));
  // Light colours 1 and 2 differ in the light itself.
  EXPECT_NE(Pixels(list.ImageItem(293))[4], Pixels(list.ImageItem(294))[4]);
}

TEST_F(MapImageList, ABuoyWithANavaidTakesItsColoursFromTheRecord) {
  Chart_t const chart(0x00120001, {NavaidRecord(3, 5)}, 0x4733);
  map::ImageListImpl_t list;
  // The auxiliary bytes say 1 and 1, the record 3 and 5.
  int const fromRecord = list.DynamicSymbolIndex(chart.map, WithNavaid(Buoy(0x16, 1, 1), chart.at[0])).Value();
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, Buoy(0x16, 3, 5)).Value(), fromRecord);
  EXPECT_NE(list.DynamicSymbolIndex(chart.map, Buoy(0x16, 1, 1)).Value(), fromRecord);
  // The IALA convention picks another symbol (160), so another image.
  map::DisplaySettings().NavaidType(map::NavaidIala);
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, Buoy(0x16, 3, 5)).Value(), 295);
}

TEST_F(MapImageList, LightsAreKeyedByTheirNavaidAlone) {
  Chart_t const chart(0x00120001, {NavaidRecord(0, 4), NavaidRecord(0, 4), NavaidRecord(0, 6)}, 0x4734);
  map::ImageListImpl_t list;
  mpl::Point_t const a = WithNavaid(Point(0x0101, 0x03), chart.at[0]);
  int const first = list.DynamicSymbolIndex(chart.map, a).Value();
  EXPECT_EQ(first, 293);
  // Another convention gives another symbol, but the navaid decides the key.
  map::DisplaySettings().NavaidType(map::NavaidIala);
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, a).Value(), first);
  // Another record of the same colour and a record of another colour make new images.
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, WithNavaid(Point(0x0101, 0x03), chart.at[1])).Value(), 294);
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, WithNavaid(Point(0x0101, 0x03), chart.at[2])).Value(), 295);
  auto const& light = map::ColorReplacementTable().LightColors(6);
  // Only the light placeholders change; the buoy placeholders stay.
  EXPECT_EQ(Pixels(list.ImageItem(295)), Recoloured({kPicture[0], kPicture[1], kPicture[2], kPicture[3], light.mLight,
                                                      light.mBlue, light.mDarkRed}));
}

TEST_F(MapImageList, DangersByTheirAttribute) {
  Chart_t const chart(0x00120001, {}, 0x4735);
  map::ImageListImpl_t list;
  constexpr uint32_t k = 0xFF000000;  // opaque black
  constexpr uint32_t t = 0x00000000;  // transparent
  struct Case_t {
    char const* what;
    mpl::Point_t point;
    std::vector<uint32_t> pixels;
  };
  // The placeholders 0000FF, 00FF00 and FF0000 (pixels 5, 3 and 2); the others stay.
  auto expect = [](uint32_t blue, uint32_t green, uint32_t red) {
    return std::vector<uint32_t>{kPicture[0], kPicture[1], red,         green,
                                 kPicture[4], blue,        kPicture[6], kPicture[7]};
  };
  // Subtype 4 has symbol 132, subtype 2 symbol 133, subtype 10 symbol 130.
  Case_t const cases[] = {
      {"attribute 5", Danger(4, 9, 5), expect(k, k, t)},
      {"attribute 2", Danger(4, 9, 2), expect(k, t, k)},
      {"attribute 2 of symbol 133", Danger(2, 9, 2), expect(t, t, t)},
      {"attribute 1", Danger(4, 9, 1), expect(k, t, t)},
      {"subtype 10 not isolated: attribute 0", Danger(10, 0, 5), expect(k, t, t)},
  };
  for (Case_t const& c : cases) {
    glo::Optional_t<int> const index = list.DynamicSymbolIndex(chart.map, c.point);
    ASSERT_TRUE(index.IsKnown()) << c.what;
    EXPECT_EQ(Pixels(list.ImageItem(static_cast<unsigned long>(index.Value()))), c.pixels) << c.what;
  }
  // One image per key; asking again makes nothing new.
  unsigned long const count = list.Count();
  EXPECT_EQ(count, 293u + std::size(cases));
  for (Case_t const& c : cases) list.DynamicSymbolIndex(chart.map, c.point);
  EXPECT_EQ(list.Count(), count);
}

TEST_F(MapImageList, AnotherProductDropsTheMadeImages) {
  Chart_t const one(0x00120001, {}, 0x4736);
  Chart_t const two(0x00130001, {}, 0x4737);
  map::ImageListImpl_t list;
  EXPECT_EQ(list.DynamicSymbolIndex(one.map, Buoy(0x16, 7, 1)).Value(), 293);
  EXPECT_EQ(list.DynamicSymbolIndex(one.map, Buoy(0x16, 7, 2)).Value(), 294);
  glo::SmartPtr_t<gdi::DynamicImageListItem_t> const kept = list.ImageItem(294);
  std::vector<uint32_t> const keptPixels = Pixels(kept);
  // The other product starts afresh: its first buoy takes index 293 again.
  EXPECT_EQ(list.DynamicSymbolIndex(two.map, Buoy(0x16, 7, 2)).Value(), 293);
  EXPECT_EQ(list.Count(), 294u);
  EXPECT_EQ(list.CurrentProduct(), 0x00130001u);
  EXPECT_FALSE(list.ImageItem(294).Get());
  // A holder of an item keeps its image.
  EXPECT_EQ(Pixels(kept), keptPixels);
  // Back on the first product the images are made again.
  EXPECT_EQ(list.DynamicSymbolIndex(one.map, Buoy(0x16, 7, 1)).Value(), 293);
}

TEST_F(MapImageList, PointsTheProductDrawsItselfTakeTheirTypeFilesIcon) {
  using namespace tlx::mapbuild::typ;
  File_t file;
  Bytes const point = ThreePixelIconPoint();
  file.points = {{0x0102, 0x16, point}};
  TypFamily_t const family(0x5D01, file);
  Chart_t const chart(family.productId, {}, 0x4738);
  map::ImageListImpl_t list;
  // The buoy the type file draws: its icon, made once, its alpha turned into opacity.
  int const index = list.DynamicSymbolIndex(chart.map, Buoy(0x16, 7, 1)).Value();
  EXPECT_EQ(index, 293);
  std::vector<uint32_t> const pixels = Pixels(list.ImageItem(static_cast<unsigned long>(index)));
  ASSERT_EQ(pixels.size(), 3u);
  EXPECT_EQ(pixels[1], 0xFF00FF00u);
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, Buoy(0x16, 3, 3)).Value(), index);
  // A type the file does not draw goes by the type rules: a recoloured buoy.
  EXPECT_EQ(list.DynamicSymbolIndex(chart.map, Buoy(0x15, 7, 1)).Value(), 294);
}

TEST_F(MapImageList, ThreadsSharingAListMakeEachImageOnce) {
  Chart_t const chart(0x00120001, {}, 0x473A);
  map::ImageListImpl_t list;
  constexpr int kThreads = 4;
  constexpr int kColours = 6;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (int c = 0; c < kColours; ++c) {
          // Each thread walks the colours from another start.
          uint8_t const light = static_cast<uint8_t>((c + t) % kColours);
          seen[t].push_back(light * 1000 + list.DynamicSymbolIndex(chart.map, Buoy(0x16, 1, light)).Value());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(list.Count(), 293u + kColours);
  // Every thread got one index per light colour, the same as the others.
  std::map<int, int> indexOf;
  for (auto const& values : seen) {
    for (int const v : values) {
      auto const it = indexOf.emplace(v / 1000, v % 1000).first;
      EXPECT_EQ(it->second, v % 1000) << "light " << v / 1000;
    }
  }
  EXPECT_EQ(indexOf.size(), static_cast<size_t>(kColours));
}

TEST_F(MapImageList, TheSymbolLookupAsksTheListFirst) {
  // On a thread of its own: a thread's image list loads the fixed images at its first use,
  // and the main thread's may have been made by an earlier test from another bundle.
  std::thread([&] {
    Chart_t const chart(0x00120001, {}, 0x4738);
    map::ImageList_t& list = map::ImageBroadcaster().GetMapImageList();
    EXPECT_EQ(map::LookupSymbolImage(chart.map, Point(0x0016, 0x05), list), 45);
    mpl::Point_t light = Point(0x0101, 0x00);
    light.aux.aux_class = 7;
    light.aux.data.light.lt_colour = 2;
    EXPECT_EQ(map::LookupSymbolImage(chart.map, light, list), 116);
    int const buoy = map::LookupSymbolImage(chart.map, Buoy(0x16, 5, 3), list);
    EXPECT_GE(buoy, 293);
    map::Symbol_t const symbol(chart.map, Buoy(0x16, 5, 3), list);
    EXPECT_EQ(symbol.Index(), buoy);
    ASSERT_TRUE(symbol.Image().Get());
    EXPECT_EQ(symbol.Size().width, kPictureWidth);
    EXPECT_EQ(symbol.Size().height, kPictureHeight);
    EXPECT_EQ(symbol.Image().Get(), list.ImageItem(static_cast<unsigned long>(buoy)).Get());
  }).join();
}

// A symbol made for a list of its own (not the thread's) shows that list's picture: the
// made images of two lists differ at the same index, and the thread's list may not reach it.
TEST_F(MapImageList, ASymbolTakesItsImageFromTheListItWasMadeFor) {
  std::thread([&] {
    Chart_t const chart(0x00120001, {}, 0x4739);
    map::ImageList_t& threads = map::ImageBroadcaster().GetMapImageList();
    int const other = map::LookupSymbolImage(chart.map, Buoy(0x16, 7, 1), threads);
    map::ImageList_t own;
    map::Symbol_t const symbol(chart.map, Buoy(0x16, 5, 3), own);
    ASSERT_GE(symbol.Index(), 293);
    EXPECT_EQ(symbol.Index(), other);  // the same index, another picture in each list
    ASSERT_TRUE(symbol.Image().Get());
    EXPECT_EQ(symbol.Image().Get(), own.ImageItem(static_cast<unsigned long>(symbol.Index())).Get());
    EXPECT_NE(Pixels(symbol.Image()), Pixels(threads.ImageItem(static_cast<unsigned long>(other))));
    // A list with no made image at that index gives the symbol no image from elsewhere.
    map::ImageList_t fresh;
    map::Symbol_t const plain(chart.map, Point(0x0016, 0x05), fresh);
    EXPECT_EQ(plain.Index(), 45);
    EXPECT_EQ(plain.Image().Get(), fresh.ImageItem(45).Get());
  }).join();
}

TEST_F(MapImageList, EachThreadHasItsOwnListsAndTheTrailListIsShared) {
  map::ImageBroadcaster_t& holder = map::ImageBroadcaster();
  EXPECT_EQ(&holder, &map::ImageBroadcaster());
  map::ImageList_t* const mine = &holder.GetMapImageList();
  EXPECT_EQ(&holder.GetMapImageList(), mine);
  map::RoadShieldImages_t const* const shields = &holder.GetRoadIconImageList();
  EXPECT_EQ(&holder.GetRoadIconImageList(), shields);
  map::TrailImageList_t* const trails = &holder.GetTrailImageList();

  map::ImageList_t* theirs = nullptr;
  map::RoadShieldImages_t const* theirShields = nullptr;
  map::TrailImageList_t* theirTrails = nullptr;
  std::thread other([&] {
    theirs = &map::ImageBroadcaster().GetMapImageList();
    theirShields = &map::ImageBroadcaster().GetRoadIconImageList();
    theirTrails = &map::ImageBroadcaster().GetTrailImageList();
  });
  other.join();
  EXPECT_NE(theirs, mine);
  EXPECT_NE(theirShields, shields);
  EXPECT_EQ(theirTrails, trails);
  // A fresh thread's list holds the fixed images alone.
  EXPECT_EQ(theirs->List().Count(), 293u);
  EXPECT_FALSE(theirs->ImageItem(293).Get());
}

TEST_F(MapImageList, TheRoadShieldListHasNineImages) {
  map::RoadShieldImages_t const& shields = map::ImageBroadcaster().GetRoadIconImageList();
  EXPECT_EQ(shields.Count(), 9u);
  for (uint32_t i = 0; i < 9; ++i) {
    gdi::CoreGraphicsImage_t const* image = shields.GetImage(i);
    ASSERT_NE(image, nullptr) << i;
    EXPECT_EQ(image->Width(), kPictureWidth) << i;
  }
  EXPECT_THROW(shields.GetImage(9), base::except::OutOfRange_t);
}

// The shipped placeholder symbols: every fixed image is there, and a buoy and a danger
// of them are recoloured pixel by pixel: each placeholder pixel becomes its replacement,
// every other pixel stays.
TEST(MapImageListAssets, TheShippedSymbolsCarryThePlaceholders) {
  fnd::Bundle_t::ResetMainForTesting(tlx::test::SourceDir() + "/resources");
  map::InitializeColorReplacementTable();
  map::DisplaySettings().NavaidType(map::NavaidNoaa);
  Chart_t const chart(0x00120001, {}, 0x4739);
  map::ImageListImpl_t list;
  for (unsigned long i = 0; i < 293; ++i) EXPECT_EQ(Pixels(list.ImageItem(i)).size(), 256u) << i;
  auto const& body = map::ColorReplacementTable().BouyColors(6);
  auto const& light = map::ColorReplacementTable().LightColors(2);
  struct Case_t {
    mpl::Point_t point;
    int symbol;
    std::vector<uint32_t> from;
    std::vector<uint32_t> to;
  };
  Case_t const cases[] = {
      {Buoy(0x16, 6, 2), 279, {0xFFFF00, 0x00FFFF, 0xFF0000, 0x00FF00, 0xFF00FF, 0x0000FF, 0x800000},
       {body.mYellow, body.mCyan, body.mRed, body.mGreen, light.mLight, light.mBlue, light.mDarkRed}},
      {Danger(4, 9, 1), 132, {0x0000FF, 0x00FF00, 0xFF0000}, {0xFF000000, 0, 0}},
  };
  for (Case_t const& c : cases) {
    std::vector<uint32_t> const before = Pixels(list.ImageItem(static_cast<unsigned long>(c.symbol)));
    std::vector<uint32_t> const after =
        Pixels(list.ImageItem(static_cast<unsigned long>(list.DynamicSymbolIndex(chart.map, c.point).Value())));
    ASSERT_EQ(after.size(), before.size());
    std::vector<int> found(c.from.size());
    for (size_t i = 0; i < before.size(); ++i) {
      uint32_t expected = before[i];
      for (size_t k = 0; k < c.from.size(); ++k) {
        if ((before[i] & 0xFFFFFF) == c.from[k]) {
          expected = c.to[k];
          ++found[k];
          break;
        }
      }
      EXPECT_EQ(after[i], expected) << c.symbol << " pixel " << i;
    }
    // The picture carries every placeholder of its kind.
    for (size_t k = 0; k < c.from.size(); ++k) EXPECT_GT(found[k], 0) << c.symbol << " " << std::hex << c.from[k];
  }
  map::RoadShieldImages_t const shields;
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(shields.GetImage(i)->Width(), 24) << i;
  fnd::Bundle_t::ResetMainForTesting();
}

TEST(MapImageListDeathTest, NoTopmarkImagesAreProvided) {
  EXPECT_DEATH(map::ImageBroadcaster().GetTopmarkImageList(), "");
  map::ImageBroadcaster_t const& holder = map::ImageBroadcaster();
  EXPECT_DEATH(holder.GetTopmarkImageList(), "");
}

}  // namespace map_image_list_test
