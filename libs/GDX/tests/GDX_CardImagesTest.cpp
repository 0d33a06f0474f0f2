// Card images as map products: the card medium, which images count as card products, the
// maps databases over a card image, and a product's images per thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Card/GDX_CardCacheFiles.h"
#include "Card/GDX_CardImages.h"
#include "Card/GDX_CardInstallations.h"
#include "Card/GDX_CardMapsDatabase.h"
#include "Card/GDX_CardMedia.h"
#include "DSK_Disk.h"
#include "FIL_Exception.h"
#include "FIL_FileIntf.h"
#include "GDX_DeviceXferIntf.h"
#include "GDX_CardTestSupport.h"
#include "MPL_MapsDatabase.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "TDB_RegionDir.h"
#include "TLX_TestFolder.h"

namespace gdx_card_images_test {

using gdx::Card::MapsDatabase_t;
using Names_t = std::vector<std::wstring>;

// Builds small card images in a temporary folder and checks what the card code makes of them.
// Images are written from lists of file names, then opened directly as a disk or put behind a
// described product that opens the disk on request. Maps databases are laid over such a disk and
// pick out the files of one name. The base map tests hand over image paths instead and look at
// which output variables were changed. The folder is a fixture member, so paths stay usable until
// the test ends.
class GdxCardImages : public ::testing::Test {
 protected:
  // The part number defaults to the factory one, so an image with a plain .img name is accepted
  // unless a test passes another number.
  std::wstring Image(const std::string& name, const std::vector<std::string>& files,
                     const std::wstring& partNumber = gdx_card_test::gcFactoryPartNumber) {
    gdx_card_test::WriteCardImage((folder.Path() / name).string(), files, partNumber);
    return folder.PathOf(name);
  }
  // Keeps just the disk of the result, which is a null pointer when the image is not accepted, so
  // tests that go on to use the disk need an accepted image.
  glo::SmartPtr_t<dsk::Disk_t> Open(const std::wstring& path) {
    return gdx::Card::CardDisk(path, tdb::eLocalFileSystem, never).disk;
  }
  // A described card product over the image, its cache files in the test's folder.
  std::unique_ptr<gdx::Card::Product_t> Product(uint32_t id, const std::wstring& image) {
    auto product = std::make_unique<gdx::Card::Product_t>(id, tdb::eLocalFileSystem, image);
    product->Read(gdx::Card::CardCacheFilename(folder.PathOf(""), id, L".card"));
    gdx_card_test::Describe(*product, id, image);
    return product;
  }

  // The device transfer is asked only for lane-assist and point-addressing files.
  class NoFilesXfer_t : public gdx::DeviceXferIntf_t {
   public:
    std::wstring AbsolutePath(const std::wstring& path) const override { return path; }
    std::wstring RelativePath(const std::wstring& path) const override { return path; }
    // Lane-assist and point-addressing files thus count as absent, and a changed path is judged
    // without them.
    bool FileExists(const std::wstring&) const override { return false; }
  };

  tlx::test::TempFolder_t folder{"gdx_card_images_"};
  thr::CancelRequestedFunctor_t never;
  NoFilesXfer_t transfer;
};

TEST_F(GdxCardImages, TheCardMediumReadsAFileOfTheComputer) {
  const std::wstring empty = folder.MakeFile("empty.img", {});
  gdx::Card::Media_t medium(empty);
  EXPECT_EQ(medium.Size(), 0u);
  EXPECT_TRUE(medium.IsReadOnly());
  EXPECT_TRUE(medium.IsBandwidthLimited());
  EXPECT_EQ(medium.Name(), empty);
  // The end of the file is a valid position and anything past it throws. With size 0 that leaves
  // position 0 alone; with the five bytes below, 6 is refused.
  EXPECT_NO_THROW(medium.Seek(0));
  EXPECT_THROW(medium.Seek(1), fil::BadFilePosition_t);

  gdx::Card::Media_t bytes(folder.MakeFile("bytes.img", {1, 2, 3, 4, 5}));
  uint8_t buffer[8] = {};
  // From position 3 two bytes are left, 4 and 5, so a request for eight returns 2 and the buffer
  // starts with 4. A further read at the end returns 0 and does not throw.
  bytes.Seek(3);
  EXPECT_EQ(bytes.Read(buffer, 8), 2u);  // short at the end
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(bytes.Read(buffer, 1), 0u);
  bytes.Seek(0);
  EXPECT_EQ(bytes.Read(buffer, 2), 2u);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_THROW(bytes.Seek(6), fil::BadFilePosition_t);
  EXPECT_THROW(gdx::Card::Media_t(folder.PathOf("missing.img")), fil::FileNotFound_t);
  EXPECT_DEATH(bytes.Write(buffer, 1), "");
}

TEST_F(GdxCardImages, WhichImagesAreCardProducts) {
  // One image to write and whether it should be taken as a card product.
  struct Case_t {
    const char* name;
    const wchar_t* partNumber;
    bool accepted;
  };
  // Preprogrammed by a factory part number, or by the name of a factory image.
  for (const Case_t& c : {Case_t{"card.img", gdx_card_test::gcFactoryPartNumber, true},
                          Case_t{"CARD2.IMG", gdx_card_test::gcFactoryPartNumber, true},
                          Case_t{"card.dat", gdx_card_test::gcFactoryPartNumber, false},
                          Case_t{"user.img", L"010-12345-00", false},
                          Case_t{"tmapprom.img", L"010-12345-00", true},
                          Case_t{"refused/tmapprom.img", gdx::Card::gcRefusedPartNumber, false}}) {
    SCOPED_TRACE(c.name);
    // Must come before Image, which writes one case into this subfolder. Repeating it in later
    // rounds does no harm, as an existing directory is not an error.
    std::filesystem::create_directories(folder.Path() / "refused");
    const std::wstring path = Image(c.name, {"MAP1.TRE"}, c.partNumber);
    const gdx::Card::CardDisk_t card = gdx::Card::CardDisk(path, tdb::eLocalFileSystem, never);
    EXPECT_EQ(card.disk.Get() != nullptr, c.accepted);
    // The install type is eCard for refused images too, so a null disk is the sign of refusal, not
    // the type.
    EXPECT_EQ(card.installType, tdb::eCard);
    // The id lookup by path must agree with CardDisk: a refused image has an unknown id.
    EXPECT_EQ(gdx::Card::CardProductId(path, tdb::eLocalFileSystem).IsKnown(), c.accepted);
  }
  // The refused image is preprogrammed: the part number alone refuses it.
  glo::SmartPtr_t<dsk::Media_t> medium(new gdx::Card::Media_t(folder.PathOf("refused/tmapprom.img")));
  EXPECT_TRUE(dsk::Disk_t(medium, 8).IsPreprogrammed());
  // Unreadable content and a missing file both end in a null disk, whereas the medium itself
  // throws for a missing file.
  EXPECT_EQ(Open(folder.MakeFile("junk.img", {1, 2, 3})).Get(), nullptr);
  EXPECT_EQ(Open(folder.PathOf("missing.img")).Get(), nullptr);
  // The same card.img was accepted above, so here the file-system type alone refuses it.
  EXPECT_EQ(gdx::Card::CardDisk(folder.PathOf("card.img"), tdb::eNoFileSystem, never).disk.Get(), nullptr);

  // The id: the same for the same header texts, its two top bits set.
  const glo::SmartPtr_t<dsk::Disk_t> card = Open(folder.PathOf("card.img"));
  const uint32_t id = gdx::Card::CardProductId(*card);
  EXPECT_EQ(id & 0xC0000000u, 0xC0000000u);
  // The image is opened afresh, so the id has to come from the header and not from the disk
  // object.
  EXPECT_EQ(gdx::Card::CardProductId(*Open(folder.PathOf("card.img"))), id);
  EXPECT_EQ(gdx::Card::CardProductId(folder.PathOf("card.img"), tdb::eLocalFileSystem).Value(), id);
  EXPECT_NE(gdx::Card::CardProductId(*Open(folder.PathOf("tmapprom.img"))), id);
  // The header texts hashed by hand: h = h * 33 + c from 5381.
  uint32_t h = 5381;
  // The order of the texts is part of the id. They are joined without separators, so a character
  // moved from the end of one text to the start of the next would give the same hash.
  for (wchar_t c : card->Label() + card->PartNumber() + card->Version() + card->Date() + card->Time()) {
    // Unsigned arithmetic wraps at 32 bits, which the expected value relies on. A first character
    // 'A' (65) turns 5381 into 5381 * 33 + 65 = 177638.
    h = h * 33 + static_cast<uint32_t>(c);
  }
  // The two top bits are set after hashing, so 30 bits of the hash remain to tell cards apart.
  EXPECT_EQ(id, h | 0xC0000000u);
  EXPECT_EQ(card->PartNumber() + card->Version(), std::wstring(gdx_card_test::gcFactoryPartNumber) + L"4.10");
}

TEST_F(GdxCardImages, AMapsDatabaseListsOneMapOfTheImage) {
  const glo::SmartPtr_t<dsk::Disk_t> disk =
      Open(Image("maps.img", {"map1.tre", "MAP1.RGN", "MAP2.TRE", "MAP10.LBL", "12345678.SRT", "NOTE", "T1.TMP",
                              "MDRNAME.MDR"}));
  // The databases below all work on this disk, so the test stops here without one.
  ASSERT_NE(disk.Get(), nullptr);
  // The name is compared whole and without regard to case: map1.tre belongs to MAP1, while
  // MAP10.LBL shares just the beginning and stays out.
  const MapsDatabase_t map1(disk, L"MAP1");
  EXPECT_EQ(map1.FindAllFiles(), (Names_t{L"MAP1.RGN", L"map1.tre"}));
  // The keys and base names come back in upper case even for map1.tre, unlike FindAllFiles, which
  // keeps the spelling on the image.
  EXPECT_EQ(map1.Extensions(), (std::map<std::wstring, std::wstring>{{L".RGN", L"MAP1"}, {L".TRE", L"MAP1"}}));
  EXPECT_EQ(map1.FindAllMaps(), (Names_t{L"MAP1"}));
  EXPECT_TRUE(map1.FileExists(L"map1.tre"));
  EXPECT_FALSE(map1.FileExists(L"MAP1.TRE"));  // exact names
  EXPECT_FALSE(map1.CompressedMaps());
  EXPECT_TRUE(map1.FindAllSort().empty());
  EXPECT_EQ(map1.Path(), folder.PathOf("maps.img"));
  glo::AutoPtr<fil::FileIntf_t> file = map1.OpenFile(L"map1.tre");
  char text[8] = {};
  ASSERT_EQ(file->Read(text, 8), 8u);
  // The buffer holds eight characters and no terminator, hence the explicit length. The test image
  // stores a file's own name at the start of its content, which shows that the right file was
  // opened.
  EXPECT_EQ(std::string(text, 8), "map1.tre");
  EXPECT_THROW((void)map1.OpenFile(L"NOTHERE.TRE"), fil::FileNotFound_t);
  EXPECT_DEATH(map1.ExtractFile(L"map1.tre", folder.PathOf("x")), "");

  // A name without files does not fail at construction. The database is simply not open, and
  // asking it for maps throws.
  const MapsDatabase_t none(disk, L"NONE");
  EXPECT_FALSE(none.IsOpen());
  EXPECT_THROW((void)none.FindAllMaps(), mpl::MapException_t);

  // A search index gets the image's sort file.
  const MapsDatabase_t mdr(disk, L"MDRNAME", {L".MDR"});
  // The sort file joins although its name differs from MDRNAME; the MAP1 database on the same disk
  // had none.
  EXPECT_EQ(mdr.FindAllFiles(), (Names_t{L"12345678.SRT", L"MDRNAME.MDR"}));
  EXPECT_EQ(mdr.FindAllSort(), (Names_t{L"12345678"}));
  EXPECT_EQ(mdr.FindAllDirectories(), (Names_t{L"MDRNAME"}));

  // T1 has a single file, T1.TMP, and that makes the database report compressed maps.
  const MapsDatabase_t compressed(disk, L"T1");
  EXPECT_EQ(compressed.FindAllMaps(), (Names_t{L"T1"}));
  EXPECT_TRUE(compressed.CompressedMaps());
}

TEST_F(GdxCardImages, AProductOpensItsImageOncePerThread) {
  const std::wstring image = Image("product.img", {"00000100.TRE", "00000100.RGN", "PROD.MDR", "PROD.SRT"});
  const auto product = Product(0xC0000501, image);
  glo::AutoPtr<thr::CancelRequested_t> cancel;
  const glo::SmartPtr_t<dsk::Disk_t> first = product->Disk(cancel);
  EXPECT_EQ(product->Disk(cancel).Get(), first.Get());
  EXPECT_TRUE(product->IsBandwidthLimited(cancel));

  gdx::Card::MapsDatabasePtr_t map = product->MapDatabase(0x100, cancel);
  // The listing holds an LBL besides the TRE and RGN named for the image, so a map counts three
  // files.
  EXPECT_EQ(map->FindAllFiles(), (Names_t{L"00000100.LBL", L"00000100.RGN", L"00000100.TRE"}));
  // An unknown map number throws; the caller does not get an empty database.
  EXPECT_THROW((void)product->MapDatabase(0x999, cancel), tdb::RegionDir_t::RegionNotFound_t);
  gdx::Card::MapsDatabasePtr_t mdr = product->MdrDatabase(L"PROD", cancel);
  EXPECT_EQ(mdr->FindAllFiles(), (Names_t{L"PROD.MDR", L"PROD.SRT"}));

  // The same path changes nothing, not even the file-system type.
  EXPECT_FALSE(product->DataPathChanged(image, {}, tdb::eMtpFileSystem, {}, {}, transfer));
  EXPECT_EQ(product->CardMediaType(), tdb::eLocalFileSystem);
  // An unchanged path also keeps the open disk, so holders and the product still share one.
  EXPECT_EQ(product->Disk(cancel).Get(), first.Get());
  // After removal the image is opened again; the old disk stays valid for its holder.
  product->PrepareForRemoval();
  // The comparison of addresses is reliable because first still holds the old disk, so the new one
  // cannot be placed at the same address.
  EXPECT_NE(product->Disk(cancel).Get(), first.Get());
  EXPECT_EQ(first->PartNumber(), gdx_card_test::gcFactoryPartNumber);

  // A moved card: opened at its new place.
  std::filesystem::rename(folder.Path() / "product.img", folder.Path() / "moved.img");
  // True reports that the path was taken over. The next Disk call opens the image there, with no
  // PrepareForRemoval in between.
  EXPECT_TRUE(product->DataPathChanged(folder.PathOf("moved.img"), {}, tdb::eLocalFileSystem, {}, {}, transfer));
  EXPECT_EQ(product->Product().Directory(), folder.PathOf("moved.img"));
  EXPECT_EQ(product->Disk(cancel)->Pathname(), folder.PathOf("moved.img"));
  // The new path is accepted although no file is there; the failure shows when Disk tries to open
  // it.
  EXPECT_TRUE(product->DataPathChanged(folder.PathOf("gone.img"), {}, tdb::eLocalFileSystem, {}, {}, transfer));
  EXPECT_THROW((void)product->Disk(cancel), fil::MediaUnavailable_t);
}

TEST_F(GdxCardImages, TheBaseMapChoiceStaysWithoutABaseMapOnTheImage) {
  const std::wstring image = Image("nobase.img", {"NOTMAP.LBL", "OTHER.RGN"});
  // The values are set beforehand to recognizable ones, since ChooseBaseMap both reads and writes
  // them. Neither an image without a base map nor an empty list of images may touch them.
  glo::Optional_t<std::wstring> name(std::wstring(L"KEPT"));
  uint8_t resolution = 3;
  geo::Box_t extents;
  int codePage = 1252;
  std::wstring chosen = L"/before.img";
  bool routable = true;
  gdx::Card::ChooseBaseMap({image}, tdb::eLocalFileSystem, name, resolution, extents, codePage, chosen, routable, never);
  gdx::Card::ChooseBaseMap({}, tdb::eLocalFileSystem, name, resolution, extents, codePage, chosen, routable, never);
  EXPECT_EQ(name.Value(), L"KEPT");
  EXPECT_EQ(resolution, 3);
  EXPECT_EQ(chosen, L"/before.img");
  EXPECT_TRUE(routable);
}

// Base maps of the test map builder: series 1 with a background, of 22 and 23 bits; one
// without background and a detail map (series 0) of 24 bits are passed over.
TEST_F(GdxCardImages, TheBestBaseMapOfTheImageIsChosen) {
  uint32_t number = 0;
  // Builds a map with a single level of the given bits; name, series and display word decide
  // whether it can be a base map.
  auto tile = [&](const std::string& name, uint32_t series, uint32_t display, uint8_t bits) {
    tlx::mapbuild::Tile_t t;
    t.name = name;
    t.mapNumber = ++number;  // the engine closes only maps with an id
    // The series sits from bit 16 upwards: series 1 gives 0x10000, series 0 gives 0.
    t.mapFlags = series << 16;
    t.displayWord = display;
    t.levels = {{0, false, bits, 1}};
    return tlx::mapbuild::Build(t);
  };
  std::vector<tlx::mapbuild::ImageFile_t> files;
  // The two maps to be passed over have 24 bits, more than either base map, so they would win on
  // resolution if they were not excluded. Between the others 23 beats 22.
  for (const tlx::mapbuild::Built_t& built : {tile("BASEA", 1, 0, 22), tile("BASEB", 1, 0, 23),
                                               tile("NOBACK", 1, 2, 24), tile("DETAIL", 0, 0, 24)}) {
    for (tlx::mapbuild::ImageFile_t& file : tlx::mapbuild::ImageFilesOf(built)) files.push_back(std::move(file));
  }
  gdx_card_test::WriteCardImageFiles((folder.Path() / "base.img").string(), files);
  const std::wstring image = folder.PathOf("base.img");
  // With no name and resolution 0 to start from, the first suitable map is already an improvement.
  glo::Optional_t<std::wstring> name;
  uint8_t resolution = 0;
  geo::Box_t extents;
  int codePage = 1252;
  std::wstring chosen;
  bool routable = false;
  gdx::Card::ChooseBaseMap({image}, tdb::eLocalFileSystem, name, resolution, extents, codePage, chosen, routable, never);
  ASSERT_TRUE(name.IsKnown());
  EXPECT_EQ(name.Value(), L"BASEB");
  EXPECT_EQ(resolution, 23);
  EXPECT_EQ(chosen, image);
  EXPECT_FALSE(routable);
  EXPECT_FALSE(extents.IsEmpty());
  // An equal resolution is no better.
  name = std::wstring(L"KEPT");
  chosen = L"/kept.img";
  gdx::Card::ChooseBaseMap({image}, tdb::eLocalFileSystem, name, resolution, extents, codePage, chosen, routable, never);
  EXPECT_EQ(name.Value(), L"KEPT");
  EXPECT_EQ(chosen, L"/kept.img");
}

}  // namespace gdx_card_images_test
