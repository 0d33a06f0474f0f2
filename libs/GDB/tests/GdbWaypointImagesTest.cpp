#include "GDB_WaypointImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CG_Image.h"
#include "GdbWaypointImagesTest.h"
#include "TLX_NamedPipe.h"
#include "TLX_PictureFixtures.h"
#include "TLX_TestFolder.h"
#include "WIN_FileOps.h"

namespace {

using gdb::Symbol_t;
using gdb::WaypointImages_t;
using gdb_test::SymbolPng;

constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kRed = 0xFFFF0000u;

std::wstring Folder(const tlx::test::TempFolder_t& folder, const std::string& sub = "symbols") {
  return folder.PathOf(sub) + L"/";
}

uint32_t PixelOf(const WaypointImages_t& list, int symbol, int x, int y) {
  auto item = list.ImageItem(Symbol_t(symbol));
  if (!item) return 0xDEADBEEFu;
  return item->Image().Image().Row(y)[x];
}

TEST(GdbWaypointImages, EmptyFolderIsCreatedAndGivesOnlyBuiltInSymbols) {
  tlx::test::TempFolder_t folder;
  WaypointImages_t list(Folder(folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "symbols"));
  EXPECT_EQ(list.Count(), 266u);
  EXPECT_FALSE(list.CustomSymbolExists(Symbol_t(500)));
  for (int symbol : {500, 266, 499, 564, -1}) EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(symbol)), 141u) << symbol;
  EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(265)), 265u);
  EXPECT_EQ(list.ImageIndexToSymbol(266), 141);
  EXPECT_EQ(list.ImageIndexToSymbol(265), 265);
  EXPECT_FALSE(list.IsValidCustomIndex(266));
  // Every built-in symbol has a 16 by 16 image with something drawn in it.
  for (int symbol = 0; symbol <= 265; ++symbol) {
    auto item = list.ImageItem(Symbol_t(symbol));
    ASSERT_TRUE(item) << symbol;
    const cg::Image_t& image = item->Image().Image();
    ASSERT_EQ(image.Width(), 16);
    ASSERT_EQ(image.Height(), 16);
    EXPECT_NE(image.Row(7)[8] >> 24, 0u) << symbol;
  }
}

// The built-in symbols are pictures a user tells apart: no two images are alike, and their
// edges are smooth (many partly covered pixels, not only empty and full ones).
TEST(GdbWaypointImages, BuiltInSymbolImagesDifferAndHaveSmoothEdges) {
  tlx::test::TempFolder_t folder;
  WaypointImages_t list(Folder(folder));
  std::map<std::vector<uint32_t>, int> seen;
  for (int symbol = 0; symbol <= 265; ++symbol) {
    auto item = list.ImageItem(Symbol_t(symbol));
    ASSERT_TRUE(item) << symbol;
    const cg::Image_t& image = item->Image().Image();
    std::vector<uint32_t> pixels;
    int partial = 0;
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const uint32_t pixel = image.Row(y)[x];
        pixels.push_back(pixel);
        partial += (pixel >> 24) > 0 && (pixel >> 24) < 255;
      }
    }
    EXPECT_GE(partial, 4) << symbol;
    const auto [first, fresh] = seen.emplace(pixels, symbol);
    EXPECT_TRUE(fresh) << "symbol " << symbol << " has the image of symbol " << first->second;
  }
}

TEST(GdbWaypointImages, FolderThatCannotBeMadeLeavesOnlyBuiltInSymbols) {
  tlx::test::TempFolder_t folder;
  folder.MakeTextFile("blocker", "a file where the folder should be");
  WaypointImages_t list(folder.PathOf("blocker") + L"/symbols/");
  EXPECT_EQ(list.Count(), 266u);
}

TEST(GdbWaypointImages, ScanAcceptsNumberedFilesByExtensionPriority) {
  tlx::test::TempFolder_t folder;
  const std::string sub = "symbols/";
  const auto png = SymbolPng(8, 8, kBlue);
  for (const char* name : {"3.png", "readme.txt", "64.png", "-1.png", "00.png", "5.jpg", "5.PNG", "7.gif",
                           "7.png", " 8.png", "9", "1a.png", ".png"}) {
    folder.MakeFile(sub + name, png);
  }
  // A damaged picture: skipped with a log line, the rest still loads.
  folder.MakeFile(sub + "12.bmp", tlx::test::Bytes{'B', 'M', 0, 1, 2, 3});
  WaypointImages_t list(Folder(folder));

  const std::set<int> expected = {500, 503, 505, 507, 512};
  std::set<int> found;
  for (int symbol = 500; symbol <= 563; ++symbol) {
    if (list.CustomSymbolExists(Symbol_t(symbol))) found.insert(symbol);
  }
  EXPECT_EQ(found, expected);
  // 5.jpg and 7.gif took no index of their own.
  EXPECT_EQ(list.Count(), 266u + expected.size());
  EXPECT_EQ(list.CustomSymbolFileName(Symbol_t(505)), L"5.PNG");
  EXPECT_EQ(list.CustomSymbolFileName(Symbol_t(507)), L"7.png");
  EXPECT_EQ(list.CustomSymbolFileName(Symbol_t(500)), L"00.png");

  std::set<unsigned int> indexes;
  for (int symbol : expected) {
    const unsigned int index = list.SymbolToImageIndex(Symbol_t(symbol));
    EXPECT_TRUE(list.IsValidCustomIndex(index)) << symbol;
    EXPECT_EQ(list.ImageIndexToSymbol(index), symbol);
    indexes.insert(index);
  }
  EXPECT_EQ(indexes, (std::set<unsigned int>{266, 267, 268, 269, 270}));
  EXPECT_EQ(list.ImageIndexToSymbol(271), 141);

  for (int symbol : {500, 503, 505, 507}) EXPECT_EQ(PixelOf(list, symbol, 3, 3), kBlue) << symbol;
  EXPECT_FALSE(list.ImageItem(Symbol_t(512)));
}

// Only regular files (or links to them) are symbols: a named pipe no one writes to or a
// folder with a symbol's name is skipped at once, and the rest of the folder still loads.
TEST(GdbWaypointImages, ScanSkipsNamedPipesAndFolders) {
  tlx::test::TempFolder_t folder;
  folder.MakeFile("symbols/3.png", SymbolPng(8, 8, kBlue));
  std::filesystem::create_directories(folder.Path() / "symbols" / "6.png");
  std::filesystem::create_symlink("3.png", folder.Path() / "symbols" / "9.png");
  const std::string fifo = (folder.Path() / "symbols" / "4.png").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  tlx::test::WithinTimeOnPipe(fifo, [&] {
    WaypointImages_t list(Folder(folder));
    EXPECT_EQ(list.Count(), 268u);
    EXPECT_TRUE(list.CustomSymbolExists(Symbol_t(503)));
    EXPECT_TRUE(list.CustomSymbolExists(Symbol_t(509)));
    EXPECT_FALSE(list.CustomSymbolExists(Symbol_t(504)));
    EXPECT_FALSE(list.CustomSymbolExists(Symbol_t(506)));
    EXPECT_EQ(PixelOf(list, 509, 3, 3), kBlue);
  });
}

TEST(GdbWaypointImages, CustomImagesAreColourKeyedAndNarrowedToSixteenPixels) {
  tlx::test::TempFolder_t folder;
  // 16 by 40: kept as it is. The keyed pixel becomes transparent; a translucent magenta
  // and a colour one step away from magenta stay.
  folder.MakeFile("symbols/1.png", SymbolPng(16, 40, kRed,
                                             {{{0, 0}, 0xFFFF00FFu},
                                              {{1, 0}, 0x80800080u},
                                              {{2, 0}, 0xFFFE00FFu},
                                              {{3, 0}, 0xFFFF01FFu}}));
  // 32 by 32 with a magenta left half: 16 by 16, the left half transparent.
  std::vector<std::pair<std::pair<int, int>, uint32_t>> half;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 16; ++x) half.push_back({{x, y}, 0xFFFF00FFu});
  }
  folder.MakeFile("symbols/2.png", SymbolPng(32, 32, kRed, half));
  WaypointImages_t list(Folder(folder));

  auto tall = list.ImageItem(Symbol_t(501));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->Image().Width(), 16);
  EXPECT_EQ(tall->Image().Height(), 40);
  EXPECT_EQ(PixelOf(list, 501, 0, 0), 0u);
  EXPECT_EQ(PixelOf(list, 501, 1, 0), 0x80800080u);
  EXPECT_EQ(PixelOf(list, 501, 2, 0), 0xFFFE00FFu);
  EXPECT_EQ(PixelOf(list, 501, 3, 0), 0xFFFF01FFu);
  EXPECT_EQ(PixelOf(list, 501, 5, 20), kRed);

  auto wide = list.ImageItem(Symbol_t(502));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Image().Width(), 16);
  EXPECT_EQ(wide->Image().Height(), 16);
  EXPECT_EQ(PixelOf(list, 502, 2, 8), 0u);
  EXPECT_EQ(PixelOf(list, 502, 13, 8), kRed);
}

// Every accepted kind of file shows its picture, colour keyed and narrowed like a PNG: the
// pictures are written here byte by byte, as BMP, TIFF and TGA writers store them.
TEST(GdbWaypointImages, BmpTiffAndTgaSymbolsAreShown) {
  // Eight by two pixels, one opaque magenta at (0, 0), blue elsewhere; 20 by 4 for the
  // narrowed one.
  auto samples = [](int width, int height) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {0, 0, 255, 255});
    rgba[0] = 255;
    rgba[2] = 255;
    return rgba;
  };
  auto asBytes = [](const std::vector<uint8_t>& bytes) { return tlx::test::Bytes(bytes.begin(), bytes.end()); };
  tlx::test::TempFolder_t folder;
  folder.MakeFile("symbols/1.bmp", asBytes(tlx::test::MakeBmp(8, 2, samples(8, 2))));
  folder.MakeFile("symbols/2.tif", asBytes(tlx::test::MakeTiff(8, 2, samples(8, 2))));
  folder.MakeFile("symbols/3.TIFF", asBytes(tlx::test::MakeTiff(8, 2, samples(8, 2), false, true)));
  folder.MakeFile("symbols/4.tga", asBytes(tlx::test::MakeTga(8, 2, samples(8, 2))));
  folder.MakeFile("symbols/5.Tga", asBytes(tlx::test::MakeTga(20, 4, samples(20, 4))));
  WaypointImages_t list(Folder(folder));
  for (int symbol : {501, 502, 503, 504}) {
    SCOPED_TRACE(symbol);
    auto item = list.ImageItem(Symbol_t(symbol));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Image().Width(), 8);
    EXPECT_EQ(item->Image().Height(), 2);
    EXPECT_EQ(PixelOf(list, symbol, 0, 0), 0u);
    EXPECT_EQ(PixelOf(list, symbol, 5, 1), kBlue);
  }
  auto wide = list.ImageItem(Symbol_t(505));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Image().Width(), 16);
  EXPECT_EQ(wide->Image().Height(), 16);
  EXPECT_EQ(PixelOf(list, 505, 8, 8), kBlue);
}

TEST(GdbWaypointImages, ChangeCustomSymbolIdSwapsImagesAndRenamesFiles) {
  tlx::test::TempFolder_t folder;
  {
    // Only 507 exists: its file becomes 3.png and keeps its index.
    folder.MakeFile("one/7.png", SymbolPng(4, 4, kBlue));
    WaypointImages_t list(Folder(folder, "one"));
    const unsigned int index = list.SymbolToImageIndex(Symbol_t(507));
    list.ChangeCustomSymbolId(Symbol_t(503), Symbol_t(507));
    EXPECT_TRUE(list.CustomSymbolExists(Symbol_t(503)));
    EXPECT_FALSE(list.CustomSymbolExists(Symbol_t(507)));
    EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(503)), index);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "one/3.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "one/7.png"));
    // Neither exists: nothing changes.
    list.ChangeCustomSymbolId(Symbol_t(510), Symbol_t(511));
    EXPECT_EQ(list.Count(), 267u);
  }
  {
    folder.MakeFile("two/3.png", SymbolPng(4, 4, kBlue));
    folder.MakeFile("two/07.jpg", SymbolPng(4, 4, kRed));  // content only matters for the index
    WaypointImages_t list(Folder(folder, "two"));
    const unsigned int index3 = list.SymbolToImageIndex(Symbol_t(503));
    const unsigned int index7 = list.SymbolToImageIndex(Symbol_t(507));
    list.ChangeCustomSymbolId(Symbol_t(503), Symbol_t(507));
    EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(503)), index7);
    EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(507)), index3);
    EXPECT_EQ(list.CustomSymbolFileName(Symbol_t(507)), L"07.png");
    EXPECT_EQ(list.CustomSymbolFileName(Symbol_t(503)), L"3.jpg");
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "two")) {
      files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"07.png", "3.jpg"}));
    // A fresh scan sees the swapped numbers: 507 shows the former image of 503.
    WaypointImages_t again(Folder(folder, "two"));
    EXPECT_EQ(PixelOf(again, 507, 1, 1), kBlue);
  }
}

// The names and contents of the files in a folder.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST(GdbWaypointImages, ChangeCustomSymbolIdNeverReplacesAFileOutsideTheSwap) {
  struct Case_t {
    const char* name;
    std::vector<std::string> symbols;  // image files, present when the list is built
    std::vector<std::string> others;   // text files beside them (some added after the scan)
    bool swaps;                        // the change can be made without replacing any file
    std::set<std::string> after;       // the names in the folder afterwards
  };
  const std::vector<Case_t> cases{
      {"the user's own file named temp stays", {"3.png", "7.png"}, {"temp"}, true, {"3.png", "7.png", "temp"}},
      {"a file shadowed by a preferred type is not overwritten by the swap",
       {"3.bmp", "7.png"},
       {"7.bmp"},
       false,
       {"3.bmp", "7.png", "7.bmp"}},
      {"the file shadowed under the other number is not overwritten by the last step",
       {"3.png", "7.bmp"},
       {"3.bmp"},
       false,
       {"3.png", "7.bmp", "3.bmp"}},
      {"a file added under the new name after the scan is not overwritten", {"7.png"}, {"3.png"}, false,
       {"7.png", "3.png"}},
  };
  for (const Case_t& c : cases) {
    tlx::test::TempFolder_t folder;
    for (const std::string& name : c.symbols) folder.MakeFile("symbols/" + name, SymbolPng(4, 4, kBlue));
    // The shadowed and the user's files hold text, so a replaced one shows.
    const bool addedLater = c.symbols.size() == 1;
    if (!addedLater) {
      for (const std::string& name : c.others) folder.MakeTextFile("symbols/" + name, "the user's " + name);
    }
    WaypointImages_t list(Folder(folder));
    if (addedLater) {
      for (const std::string& name : c.others) folder.MakeTextFile("symbols/" + name, "the user's " + name);
    }
    const unsigned int index3 = list.SymbolToImageIndex(Symbol_t(503));
    const unsigned int index7 = list.SymbolToImageIndex(Symbol_t(507));
    const std::wstring file3 = list.CustomSymbolFileName(Symbol_t(503));
    const std::wstring file7 = list.CustomSymbolFileName(Symbol_t(507));
    if (c.swaps) {
      list.ChangeCustomSymbolId(Symbol_t(503), Symbol_t(507));
      EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(503)), index7) << c.name;
      EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(507)), index3) << c.name;
    } else {
      EXPECT_THROW(list.ChangeCustomSymbolId(Symbol_t(503), Symbol_t(507)), win::FileError_t) << c.name;
      // Nothing changed: neither the list nor the files.
      EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(503)), index3) << c.name;
      EXPECT_EQ(list.SymbolToImageIndex(Symbol_t(507)), index7) << c.name;
      EXPECT_EQ(list.CustomSymbolFileName(Symbol_t(503)), file3) << c.name;
      EXPECT_EQ(list.CustomSymbolFileName(Symbol_t(507)), file7) << c.name;
    }
    const std::map<std::string, std::string> files = FilesIn(folder.Path() / "symbols");
    std::set<std::string> names;
    for (const auto& file : files) names.insert(file.first);
    EXPECT_EQ(names, c.after) << c.name;
    for (const std::string& name : c.others) {
      auto found = files.find(name);
      if (found != files.end()) { EXPECT_EQ(found->second, "the user's " + name) << c.name; }
    }
  }
}

}  // namespace
