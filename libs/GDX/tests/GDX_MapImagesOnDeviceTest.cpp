// The map images on a device: what each holds (read directly and through the cache), and
// the map transfer helpers built on that: the overwrite question, full installs, the update
// plan, the description of a device's maps and the files that go with an image.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BIN_StringStream.h"
#include "GDB_Map.h"
#include "GDX_CardTestSupport.h"
#include "GDX_DeviceFiles.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_ImgFileInfo.h"
#include "GDX_MapTransfer.h"
#include "GDX_RemovableMedia.h"
#include "GDX_UserDataFiles.h"
#include "MPL_ProductFixture.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TLX_MapProduct.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace gdx_map_images_on_device_test {

using namespace gdx_fake;
using gdx::ImgFileInfo_t;
using gdx::ImgFileInfos_t;

// The transfer over the card folder, handing out real media and counting them.
class ImageXfer_t : public FolderXfer_t {
 public:
  // Both maps are borrowed, not owned, so whoever supplies them must outlive the transfer.
  ImageXfer_t(std::wstring root, std::shared_ptr<Volume_t> volume, std::map<std::wstring, int>* opens,
              std::map<std::wstring, glo::Time_t>* created)
      : FolderXfer_t(std::move(root), std::move(volume), nullptr), mOpens(opens), mCreated(created) {}
  std::shared_ptr<dsk::Media_t> MediaPointer(const std::wstring& path, bool, const std::wstring&,
                                             const thr::CancelRequested_t&) const override {
    if (!FileExists(path)) throw fil::FileNotFound_t(__FILE__, __LINE__, path);
    // Counted after the existence check but before the medium is built, so a missing file adds
    // nothing while a file that proves to be no disk image still counts as opened. The key is the
    // path relative to the volume, such as Talvex/good.img.
    ++(*mOpens)[RelativePath(AbsolutePath(path))];
    const thr::CancelRequestedFunctor_t never;
    return std::make_shared<mpl::FileMedia_t>(AbsolutePath(path), true, std::wstring(), never);
  }
  // A file without a recorded time has none the transfer can tell: a communication error.
  glo::Time_t CreationDate(const std::wstring& path) const override {
    // Uses the same relative spelling as the open counts, so a test must record times under
    // exactly the name it gave the file.
    const auto found = mCreated->find(RelativePath(AbsolutePath(path)));
    if (found == mCreated->end()) BASE_THROW(gdx::CommunicationsError_t, L"no date");
    return found->second;
  }

 private:
  std::map<std::wstring, int>* mOpens;
  std::map<std::wstring, glo::Time_t>* mCreated;
};

// The device services that take the map product list out of the image itself (read as the
// fake reads it: lines "map ID PRODUCT SERIES").
class ImageServices_t : public FakeDeviceServices_t {
 public:
  std::unique_ptr<gdx::DeviceXferIntf_t> VolumeXfer(const std::wstring& volumePath, const std::wstring&) override {
    VolumeAt(volumePath);
    // Each transfer gets the addresses of the same two maps, so the counts add up over all
    // transfers and a test can compare totals across direct and cached reads.
    return std::make_unique<ImageXfer_t>(volumePath, volumes[volumePath], &opens, &created);
  }
  void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& localPath) override {
    // Forwards to the library's own routine, so the product list really comes out of the image
    // written on the card.
    gdx::files::ReceivePvnFile(media, localPath);
  }
  std::map<std::wstring, int> opens;
  std::map<std::wstring, glo::Time_t> created;
};

// A device of neither supported kind.
class OtherDevice_t : public gdx::Device_t {
 public:
  std::wstring DisplayName() const override { return L"other"; }
  int ModelType() const override { return 0; }
  gdx::Capabilities_t Capabilities() const override { return {}; }
};

// An installed product of that many leaf regions, version and name.
tdb::Product_t InstalledProduct(uint32_t id, const std::string& name, uint16_t version, uint32_t leaves) {
  // The regions are numbered 1 to leaves, which is the leaf count that a full install is measured
  // against.
  std::vector<tlx::mapbuild::ProductRegion_t> regions;
  for (uint32_t i = 1; i <= leaves; ++i) regions.push_back({i, 1000, 1000, -1000, -1000});
  tlx::mapbuild::Bytes bytes = tlx::mapbuild::ProductFileBytes(id, name, regions);
  // The header's version follows the record head, id, format and name.
  const std::size_t at = 3 + 4 + 2 + name.size() + 1;
  // Stored low byte first: version 310 is 0x0136, so 0x36 goes to at and 0x01 to at + 1. For the
  // name "Roads" at is 3 + 4 + 2 + 5 + 1 = 15. The offset must move with the name length, or the
  // patch would overwrite other data.
  bytes[at] = static_cast<uint8_t>(version);
  bytes[at + 1] = static_cast<uint8_t>(version >> 8);
  // The patched bytes go through the product's own reader, so the version is taken in as it would
  // be from a file.
  bin::stringstream stream(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  tdb::Product_t product;
  product.Read(stream);
  return product;
}

// Makes an image record in memory with no file behind it. The pairs are product and map ID:
// {0x10001, 1} and {0x10001, 2} give one product name and two map entries.
ImgFileInfo_t Record(std::vector<std::pair<uint32_t, uint32_t>> maps, uint64_t size = 100, bool preprogrammed = false,
                     const std::wstring& volume = L"/card") {
  ImgFileInfo_t info;
  // Only the volume is known. The default /card has to match the identity used as a key in the
  // free-space maps below, or the image's size would not be credited to that space.
  info.device = win::UniqueDeviceId_t(glo::Optional_t<unsigned int>(), volume, glo::Optional_t<std::wstring>());
  info.size = size;
  info.preprogrammed = preprogrammed;
  for (const auto& [product, map] : maps) {
    info.productNames.emplace(product, L"Product " + std::to_wstring(product));
    info.mapIds.insert({product, map});
  }
  return info;
}

// Keeps a card folder, the services that read it and the medium on top. services is declared
// before medium, so the medium and its transfer are destroyed before the maps they point to.
class GdxMapImagesOnDevice : public ::testing::Test {
 protected:
  GdxMapImagesOnDevice() {
    // The folder has to exist before the medium is created on it, which is why medium is filled in
    // the constructor body and not in its declaration.
    fs::create_directories(folder.Path() / "card" / "Talvex");
    medium = std::make_unique<gdx::RemovableMedia_t>(root, L"CARD");
    // The cache is shared by the whole process. It is emptied before and after each test, so that
    // entries from one test cannot change the open counts or results of another.
    gdx::DeviceImgFileInfoCache().Clear();
  }
  ~GdxMapImagesOnDevice() override { gdx::DeviceImgFileInfoCache().Clear(); }
  // An image on the card holding the map product list.
  void Image(const std::string& relative, const std::string& list, const std::wstring& partNumber = L"010-12345-00") {
    // The list is stored as the content of PLOTVANE.PVN. An empty list still makes a proper disk
    // image, only one that holds no maps.
    gdx_card_test::WriteCardImageFiles((folder.Path() / "card" / relative).string(),
                                       {{"PLOTVANE.PVN", tlx::mapbuild::Bytes(list.begin(), list.end())}}, partNumber);
  }
  // Reads the images without the cache, so each call opens the files again.
  ImgFileInfos_t Direct() {
    ImgFileInfos_t infos;
    gdx::GetInfoForImgFilesOnDevice(*medium, infos);
    return infos;
  }
  // Same question through the shared cache; the list starts empty, so its size is what this one
  // call delivered.
  ImgFileInfos_t Cached() {
    ImgFileInfos_t infos;
    gdx::DeviceImgFileInfoCache().ImgFileInfo(*medium, infos);
    return infos;
  }

  tlx::test::TempFolder_t folder{"gdx_device_images_"};
  std::wstring root = W((folder.Path() / "card").string());
  ImageServices_t services;
  std::unique_ptr<gdx::RemovableMedia_t> medium;
  RecordingMessageBox_t box;
};

TEST_F(GdxMapImagesOnDevice, EachImageTellsItsProductsAndMaps) {
  // Product 65537 appears with two different names, which tests which of them is kept.
  Image("Talvex/tmapsupp.img", "map 1 65537 Topo\nmap 2 65537 Other\nmap 7 131073 Roads\n");
  Image("Talvex/empty.img", "");
  const ImgFileInfos_t infos = Direct();
  ASSERT_EQ(infos.size(), 1u);  // the image without maps is left out
  const ImgFileInfo_t& info = infos.front();
  // The first name wins: "Topo" stays and "Other" is dropped, yet maps 1 and 2 are both kept
  // below.
  EXPECT_EQ(info.productNames, (ImgFileInfo_t::ProductNames_t{{65537, L"Topo"}, {131073, L"Roads"}}));
  EXPECT_EQ(info.mapIds, (ImgFileInfo_t::MapIds_t{{65537, 1}, {65537, 2}, {131073, 7}}));
  EXPECT_EQ(info.path, root + L"/Talvex/tmapsupp.img");
  // Relative to the volume, without a leading slash and in upper case, whereas path keeps the
  // spelling found on the card.
  EXPECT_EQ(info.relativePath, L"TALVEX/TMAPSUPP.IMG");
  EXPECT_EQ(info.size, fs::file_size(folder.Path() / "card/Talvex/tmapsupp.img"));
  EXPECT_EQ(info.partNumber, L"010-12345-00");
  EXPECT_FALSE(info.preprogrammed);
  EXPECT_EQ(info.device, win::UniqueDeviceId_t(glo::Optional_t<unsigned int>(), root, glo::Optional_t<std::wstring>()));

  // Outside the volume the whole path stays.
  gdb::Database_t none(gdb::Name_t(L"x"), 10);
  // With an unknown volume there is no prefix to take off, and the case is left alone too.
  EXPECT_EQ(ImgFileInfo_t({}, L"/elsewhere/a.img", L"/elsewhere/a.img", false, 1, none, L"").relativePath,
            L"/elsewhere/a.img");

  OtherDevice_t other;
  ImgFileInfos_t nothing;
  // A device of another kind is no error for either way of reading; the list is simply left empty.
  gdx::GetInfoForImgFilesOnDevice(other, nothing);
  gdx::DeviceImgFileInfoCache().ImgFileInfo(other, nothing);
  EXPECT_TRUE(nothing.empty());
}

TEST_F(GdxMapImagesOnDevice, TheCacheOpensAnUnchangedFileOnce) {
  // Three files that behave differently: one whose product list yields no maps, one good image,
  // and one cut to a length at which it is no image.
  Image("Talvex/tmapsupp.img", "UNREADABLE\n");
  Image("Talvex/good.img", "map 3 65537 Topo\n");
  Image("Talvex/broken.img", "");
  fs::resize_file(folder.Path() / "card/Talvex/broken.img", 700);  // no disk image at all
  const glo::Time_t first = glo::Time_t(1700000000L);
  // Every file needs a recorded time, because CreationDate throws without one and the cache then
  // leaves the file out.
  for (const wchar_t* name : {L"Talvex/tmapsupp.img", L"Talvex/good.img", L"Talvex/broken.img"}) {
    services.created[name] = first;
  }
  // The direct read opens all three and reports only the good one; the two failures do not end the
  // listing.
  EXPECT_EQ(Direct().size(), 1u);
  EXPECT_EQ(services.opens[L"Talvex/tmapsupp.img"], 1);
  // Three rounds in which only the first may open files. Together with the direct read that makes
  // a total of two opens per file, for the failing files as well, so a failure is remembered like
  // a success.
  for (int round = 0; round < 3; ++round) {
    const ImgFileInfos_t infos = Cached();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos.front().mapIds.size(), 1u);
  }
  // Each opened once by the cache, after the direct read.
  EXPECT_EQ(services.opens[L"Talvex/tmapsupp.img"], 2);
  EXPECT_EQ(services.opens[L"Talvex/good.img"], 2);
  EXPECT_EQ(services.opens[L"Talvex/broken.img"], 2);
  // Another creation time: read again.
  services.created[L"Talvex/good.img"] = glo::Time_t(1700000100L);
  // The time is part of the key, so moving it by 100 seconds misses the stored entry although size
  // and path are unchanged.
  EXPECT_EQ(Cached().size(), 1u);
  EXPECT_EQ(services.opens[L"Talvex/good.img"], 3);
  // A file whose date cannot be had is skipped and not cached.
  services.created.erase(L"Talvex/good.img");
  // The date is asked for before the file is opened, so the count stays at 3. Asking twice shows
  // that the entry stored earlier is not used in its place.
  EXPECT_TRUE(Cached().empty());
  EXPECT_TRUE(Cached().empty());
  EXPECT_EQ(services.opens[L"Talvex/good.img"], 3);

  using Key_t = gdx::DeviceImgFileInfoCache_t::ImgFileKey_t;
  // A key is made of size, path and an optional time.
  const Key_t timeless{10, L"/a", {}};
  const Key_t early{10, L"/a", first};
  // A key without a time matches one with any time, provided size and path agree.
  EXPECT_TRUE(timeless == early);
  // The ordering has to agree with that equality: neither key may come before the other.
  EXPECT_FALSE(timeless < early || early < timeless);
  // Size is compared before path: 9 with /b comes before 10 with /a. With equal sizes, as on the
  // next line, the path decides.
  EXPECT_TRUE((Key_t{9, L"/b", {}} < timeless));
  EXPECT_TRUE((Key_t{10, L"/b", {}} > timeless));
}

TEST_F(GdxMapImagesOnDevice, OverwritingAskTwiceOnlyForPreprogrammedImages) {
  gdx::DeviceXferIntf_t& transfer = *medium->GetFileXferIntf();
  Image("Talvex/user.img", "");
  Image("Talvex/factory.img", "", gdx_card_test::gcFactoryPartNumber);
  fs::create_directories(folder.Path() / "card/Map");
  std::ofstream(folder.Path() / "card/Map/junk.img") << "not an image";
  // One overwrite attempt: the file, the answers handed out in turn, the expected verdict and the
  // expected number of questions. In these rows 6 goes on and 7 stops.
  struct Case_t {
    const wchar_t* path;
    std::vector<int> answers;
    bool allowed;
    std::size_t asked;
  };
  // A missing file and an ordinary image need no question. For the others a first 7 ends the
  // matter, 6 then 7 still refuses, and only 6 twice allows the overwrite.
  for (const Case_t& c : {Case_t{L"Talvex/none.img", {}, true, 0}, Case_t{L"Talvex/user.img", {}, true, 0},
                          Case_t{L"Talvex/factory.img", {7}, false, 1}, Case_t{L"Talvex/factory.img", {6, 7}, false, 2},
                          Case_t{L"Talvex/factory.img", {6, 6}, true, 2},
                          // An image that cannot be examined is asked about.
                          Case_t{L"Map/junk.img", {7}, false, 1}, Case_t{L"Map/junk.img", {6, 6}, true, 2}}) {
    SCOPED_TRACE(c.path);
    struct Answers_t : tui::MessageBoxIntf_t {
      std::vector<int> answers;
      std::vector<std::pair<std::wstring, unsigned int>> asked;
      int Ask(const std::wstring& text, unsigned int flags) override {
        // Recorded before answering, so asked.size() - 1 is the index of the current question.
        asked.emplace_back(text, flags);
        // at() throws when more questions come than the case has answers for, so a surplus
        // question cannot pass unnoticed.
        return answers.at(asked.size() - 1);
      }
    } answers;
    answers.answers = c.answers;
    EXPECT_EQ(gdx::IsOkToOverwriteMapSet(transfer, answers, c.path), c.allowed);
    // Must stop the test on a mismatch, since the checks below index into the list.
    ASSERT_EQ(answers.asked.size(), c.asked);
    if (c.asked > 0) {
      EXPECT_EQ(answers.asked[0], std::make_pair(win::ResourceString(L"gdx", L"IDS_GDX_43"), 0x134u));
      // Guards the check above: if the lookup handed back the bare identifier, both sides would be
      // equal without any text having been found.
      EXPECT_NE(answers.asked[0].first, L"IDS_GDX_43");
    }
    if (c.asked > 1) { EXPECT_EQ(answers.asked[1].first, win::ResourceString(L"gdx", L"IDS_GDX_42")); }
  }
}

TEST_F(GdxMapImagesOnDevice, FullInstallsUpdatesAndDescriptions) {
  using PieceT = gdx::MapServicesIntf_t::MapImagePiece_t;
  // The plan below treats 0x10002, version 310, as the successor of 0x10001, version 300.
  // installed has to stay alive for the whole test, because the product directory is consulted
  // throughout.
  mpl_product_fixture::Products_t installed{{InstalledProduct(0x10001, "Topo v300", 300, 5),
                                             InstalledProduct(0x10002, "Topo v310", 310, 5),
                                             InstalledProduct(0x20001, "Roads", 300, 2)}};
  const tdb::Product_t& topo = tdb::ProductDir().FindProduct(0x10002);
  // The full-install checks below rest on this count.
  ASSERT_EQ(topo.Regions().LeafRegionCount(), 5u);
  // Five distinct maps over any number of images; a repeated map counts once.
  EXPECT_TRUE(gdx::ImgFilesAreFullInstallOfProduct(
      {Record({{0x10002, 1}, {0x10002, 2}}), Record({{0x10002, 3}}), Record({{0x10002, 4}, {0x10002, 5}})}, topo));
  // Maps 1, 2, 2 and 3 are three distinct maps of 0x10002, and the two of 0x10001 belong to
  // another product, so 3 of 5 are held.
  EXPECT_FALSE(gdx::ImgFilesAreFullInstallOfProduct(
      {Record({{0x10002, 1}, {0x10002, 2}}), Record({{0x10002, 2}, {0x10002, 3}, {0x10001, 4}, {0x10001, 5}})}, topo));

  // The update plan: the old version's image is replaced and the product sent again.
  const win::UniqueDeviceId_t card(glo::Optional_t<unsigned int>(), std::wstring(L"/card"),
                                   glo::Optional_t<std::wstring>());
  const win::UniqueDeviceId_t unit(7u, std::wstring(L"/unit"), glo::Optional_t<std::wstring>());
  tdb::VersionedProducts_t versions;
  tdb::ProductDir().GetVersionedProducts(versions);
  gdx::FreeSpace_t free = {{card, 1000}, {unit, 50}};
  // old is replaceable, factory is preprogrammed and must stay, and roads already holds both maps
  // of its product and needs no update.
  ImgFileInfo_t old = Record({{0x10001, 1}, {0x10001, 2}}, 300);
  ImgFileInfo_t factory = Record({{0x10001, 3}}, 900, true);
  ImgFileInfo_t roads = Record({{0x20001, 1}, {0x20001, 2}}, 40, false, L"/unit");
  // The plan also changes free: the 300 of the replaced image are added to the card's 1000.
  gdx::LatestProductsPlan_t plan = gdx::PlanLatestDeviceProducts({old, factory, roads}, versions, free);
  EXPECT_EQ(plan.productIds, (std::vector<uint32_t>{0x10002}));
  ASSERT_EQ(plan.imagesToReplace.size(), 1u);
  EXPECT_EQ(plan.imagesToReplace.front().size, 300u);
  EXPECT_EQ(free.at(card), 1300u);  // the preprogrammed image is never free space
  EXPECT_EQ(free.at(unit), 50u);
  // The latest version held whole: nothing to send.
  ImgFileInfo_t latest = Record({{0x10002, 1}, {0x10002, 2}, {0x10002, 3}, {0x10002, 4}, {0x10002, 5}});
  // Five of five maps of the latest version and two of two of Roads, so both products count as
  // complete.
  plan = gdx::PlanLatestDeviceProducts({latest, roads}, versions, free);
  EXPECT_TRUE(plan.productIds.empty());
  EXPECT_TRUE(plan.imagesToReplace.empty());
  // Part of the latest version: its image is replaced too.
  plan = gdx::PlanLatestDeviceProducts({Record({{0x10002, 1}}, 20)}, versions, free);
  // Roads is on none of the images passed this time and is planned as well, ahead of the product
  // that is partly held.
  EXPECT_EQ(plan.productIds, (std::vector<uint32_t>{0x20001, 0x10002}));
  EXPECT_EQ(plan.imagesToReplace.size(), 1u);

  // The transfer database over map services that record what they are asked: the products
  // planned get all their maps, the split sees the card's space first, each image is taken
  // from its space, then the additional files from the first space with room.
  struct Services_t : FakeMapServices_t {
    std::vector<uint32_t> added;
    std::vector<unsigned long long> limits;
    std::vector<PieceT> pieces;
    bool splitOk = true;
    unsigned long long additional = 0;
    // Notes the product and leaves the database alone, so the test sees which products were
    // requested in full.
    void AddMapsInProductToDb(const tdb::Product_t& product, gdb::Database_t&) override {
      added.push_back(product.ProductId());
    }
    bool SplitNMapDatabase(const gdb::Database_t&, const std::vector<unsigned long long>& l,
                           std::vector<PieceT>& out) override {
      limits = l;
      // The prepared pieces are handed out whatever splitOk says; the return value alone tells the
      // caller that the split failed.
      out = pieces;
      return splitOk;
    }
    unsigned long long AdditionalFilesSizeEstimate(const gdb::Database_t&, gdx::Device_t&) override {
      return additional;
    }
  };
  // Each piece is the index of a space and a size. The index refers to the limits given to the
  // split, so 0 is the card and 1 the unit. The last two columns are the space left afterwards.
  struct Transfer_t {
    char const* what;
    std::vector<PieceT> pieces;
    bool splitOk;
    unsigned long long additional;
    bool fits;
    unsigned long long cardLeft, unitLeft;
  } const transfers[] = {
      {"one image on the card", {{0u, 500}}, true, 0, true, 800, 50},
      {"images on both, extra files on the card", {{0u, 500}, {1u, 40}}, true, 100, true, 700, 10},
      {"an image larger than its space", {{1u, 60}}, true, 0, false, 1300, 0},
      {"a piece without a space", {{glo::Optional_t<unsigned int>(), 10}}, true, 0, false, 1300, 50},
      {"extra files on no space", {{0u, 1250}}, true, 60, false, 50, 50},
      {"a failed split", {}, false, 0, false, 1300, 50},
  };
  // The card starts each row at 1000 + 300 = 1300. With images on both, 1300 - 500 - 100 leaves
  // 700 and 50 - 40 leaves 10. An image of 60 on the unit's 50 fails and leaves 0. After 1250 the
  // card has 50, and extra files of 60 fit on neither space. A piece without a space and a failed
  // split take nothing.
  for (Transfer_t const& t : transfers) {
    SCOPED_TRACE(t.what);
    // Not passed to the call below, which nevertheless reaches it, so it must be alive before the
    // call and until it returns.
    Services_t services;
    services.pieces = t.pieces;
    services.splitOk = t.splitOk;
    services.additional = t.additional;
    // The unit is written first here, yet the limits are expected as 1300 and 50 with the card in
    // front. The map is made anew for each row because the call changes it.
    gdx::FreeSpace_t space = {{unit, 50}, {card, 1000}};
    gdb::Database_t selection(gdb::Name_t(L"Selection"), 10);
    OtherDevice_t device;
    std::vector<uint32_t> ids;
    gdx::ImgFileInfos_t replace;
    EXPECT_EQ(t.fits, gdx::BuildTransferDbForLatestDeviceProducts(7, device, {old, factory, roads}, versions, space,
                                                                   ids, replace, selection));
    // The plan is the same in every row, also where the transfer does not fit: ids and replace are
    // filled before space is decided.
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x10002}));
    EXPECT_EQ(services.added, ids);
    ASSERT_EQ(replace.size(), 1u);
    EXPECT_EQ(services.limits, (std::vector<unsigned long long>{1300, 50})) << "the card first";
    EXPECT_EQ(space.at(card), t.cardLeft);
    EXPECT_EQ(space.at(unit), t.unitLeft);
  }
  // The maps of the images that are not preprogrammed, product by product.
  {
    // Records the map numbers requested for each product and adds nothing to the database.
    struct Partial_t : FakeMapServices_t {
      std::vector<std::pair<uint32_t, std::set<unsigned int>>> added;
      void AddMapsInPartialProductToDb(const tdb::Product_t& product, const std::set<unsigned int>& ids,
                                       gdb::Database_t&) override {
        added.emplace_back(product.ProductId(), ids);
      }
    } services;
    gdb::Database_t selection(gdb::Name_t(L"Selection"), 10);
    // factory is passed over as preprogrammed, and 0x90001 because no such product is installed.
    // The requests come by ascending product ID, although roads is given first.
    gdx::AddImgFilesToDatabase({roads, factory, old, Record({{0x90001, 1}})}, selection);
    EXPECT_EQ(services.added, (std::vector<std::pair<uint32_t, std::set<unsigned int>>>{{0x10001, {1, 2}},
                                                                                         {0x20001, {1, 2}}}));
  }

  // Descriptions: a partly held installed product is marked, one not installed is not.
  const std::wstring partial = win::ResourceString(L"mic", L"IDS_MIC_PARTIALLABEL");
  // Makes sure a real text was found, so the marker expected below is not just the identifier.
  EXPECT_NE(partial, L"IDS_MIC_PARTIALLABEL");
  // Sorted by product ID and not by input order. 0x10002 is 65538 and holds 1 of 5 maps, so it is
  // marked; 131073 holds both of its maps; 589825 is not installed, so there is no full set to
  // compare with.
  EXPECT_EQ(gdx::DescriptionForImgContents({Record({{0x90001, 1}}), roads, Record({{0x10002, 1}})}),
            (std::vector<std::wstring>{L"Product 65538" + partial, L"Product 131073", L"Product 589825"}));
  // The single-string form ends each description with a line break, the last one included.
  EXPECT_EQ(gdx::DescriptionStringForImgContents({roads}), L"Product 131073\n");
  EXPECT_TRUE(gdx::DescriptionForImgContents({}).empty());
}

TEST_F(GdxMapImagesOnDevice, RecognizedImagesAndTheFilesThatGoWithThem) {
  // Only 0x10002, which is 65538, is installed, so it is the one product that can be recognised.
  mpl_product_fixture::Products_t installed{{InstalledProduct(0x10002, "Topo", 310, 1)}};
  Image("Talvex/known.img", "map 1 65538 Topo\n");
  // One product that is not installed, 589825, is enough to make the whole image unrecognised,
  // even beside a known one.
  Image("Talvex/unknown.img", "map 1 65538 Topo\nmap 1 589825 Strange\n");
  Image("Talvex/factory.img", "map 1 589826 Factory\n", gdx_card_test::gcFactoryPartNumber);
  for (const wchar_t* name : {L"Talvex/known.img", L"Talvex/unknown.img", L"Talvex/factory.img"}) {
    services.created[name] = glo::Time_t(1700000000L);
  }
  ImgFileInfos_t recognized, unrecognized;
  // Starts at 1 so that the later comparison holds only if the call sets the value instead of
  // adding to it.
  uint64_t size = 1;
  gdx::GetRecognizedProductInfos(*medium, nullptr, recognized, unrecognized, size);
  ASSERT_EQ(recognized.size(), 1u);
  EXPECT_EQ(recognized.front().relativePath, L"TALVEX/KNOWN.IMG");
  // The preprogrammed image appears in neither list, though its product 589826 is not installed
  // either.
  ASSERT_EQ(unrecognized.size(), 1u);
  EXPECT_EQ(unrecognized.front().relativePath, L"TALVEX/UNKNOWN.IMG");
  EXPECT_EQ(size, unrecognized.front().size);

  // The image and its named-trails database, named after its part number.
  fs::create_directories(folder.Path() / "card/Talvex/SQL");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // search. Its name is the default part number that Image gives an image.
  std::ofstream(folder.Path() / "card/Talvex/SQL/010-12345-00.db") << "trails";
  std::vector<std::wstring> paths;
  gdx::FilesToRemoveForImg(medium.get(), recognized.front(), paths);
  EXPECT_EQ(paths, (std::vector<std::wstring>{root + L"/Talvex/known.img", root + L"/Talvex/SQL/010-12345-00.db"}));
  // A record of another volume: only the additional files.
  ImgFileInfo_t elsewhere = recognized.front();
  // Only the volume identity changes. The part number still matches the database on this medium,
  // while the image itself belongs elsewhere and must not be listed for removal here.
  elsewhere.device = win::UniqueDeviceId_t(glo::Optional_t<unsigned int>(), std::wstring(L"/other"), {});
  // Emptied by hand so that the next comparison sees only what this call adds.
  paths.clear();
  gdx::FilesToRemoveForImg(medium.get(), elsewhere, paths);
  EXPECT_EQ(paths, (std::vector<std::wstring>{root + L"/Talvex/SQL/010-12345-00.db"}));
  // No database on the card carries this part number, so nothing goes with the image.
  elsewhere.partNumber = L"010-99999-00";
  paths.clear();
  gdx::AdditionalFilesForImg(medium.get(), elsewhere, paths);
  // A null device is accepted and adds nothing.
  gdx::AdditionalFilesForImg(nullptr, elsewhere, paths);
  EXPECT_TRUE(paths.empty());
}

}  // namespace gdx_map_images_on_device_test
