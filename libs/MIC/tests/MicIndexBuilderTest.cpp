// The search-index builder over installed test families: the trimmed index, the sort file
// and the companion city index per family, in the private temporary folder, named by the
// family id; a cancel during a later family's companion build takes every file back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GLO_Exception.h"
#include "MDB_MdrRecords.h"
#include "MIC_FamilyMaps.h"
#include "MIC_IndexBuilder.h"
#include "MicImageSupport.h"
#include "MdrMd2Test.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapsDataFactory.h"
#include "WIN_Folders.h"

namespace mic_index_builder_test {

using namespace mic_image_support;
using namespace tlx::mapbuild::image;

FamilySpec_t IndexedFamily(bool sortFile) {
  FamilySpec_t family;
  ProductSpec_t product;
  product.maps = {{1}, {2}, {3}};
  family.products = {product};
  family.searchIndex = true;
  family.sortFile = sortFile;
  return family;
}

// The map ids of the index at the path, read with the engine's search-index reader.
std::vector<uint32_t> IndexMaps(std::wstring const& path, uint16_t familyId) {
  std::wstring const folder = path.substr(0, path.find_last_of(L'/') + 1);
  std::wstring const name = path.substr(folder.size(), path.size() - folder.size() - 4);
  mpl::MapsDatabase_t const database = mpl::MapsDataFactory().OpenMapsDatabase(folder);
  mpl::MapDirectory_t const directory(familyId, database, name);
  std::vector<uint32_t> ids;
  for (uint32_t n = 1; n <= directory.WorkArea().map.cnt; ++n) {
    uint32_t id = 0;
    EXPECT_EQ(MDB_mdr_map_rnum_to_id(&directory.WorkArea(), n, &id), 0u);
    ids.push_back(id);
  }
  return ids;
}

// The companion city index beside the trimmed index at stem, read back by its layout:
// the kept maps' ids, one city entry per city of the trimmed index, one body bit per city
// and state street-location record, set on every record that starts a run of its name.
void CheckCompanion(std::wstring const& stem, uint16_t familyId, std::vector<uint32_t> const& ids) {
  SCOPED_TRACE(base::string::ToUtf8(stem));
  std::ifstream in(base::string::ToUtf8(stem + L".MD2"), std::ios::binary);
  Bytes const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  mdr_md2_test::Md2File_t const md2(bytes);
  ASSERT_GE(md2.bytes.size(), 236u);
  EXPECT_EQ(md2.U(0, 2), 236u);
  EXPECT_EQ(md2.U32s(md2.D(11, false)), ids);
  std::wstring const folder = stem.substr(0, stem.find_last_of(L'/') + 1);
  mpl::MapsDatabase_t const database = mpl::MapsDataFactory().OpenMapsDatabase(folder);
  mpl::MapDirectory_t const directory(familyId, database, stem.substr(folder.size()));
  MDB_mdr_work_area_type& wa = directory.WorkArea();
  ASSERT_NE(wa.city.cnt, 0u);
  EXPECT_EQ(md2.Cities().size(), wa.city.cnt);
  auto const cityBits = md2.Bits(39), stateBits = md2.Bits(51);
  ASSERT_NE(wa.city_lloc.cnt, 0u);
  ASSERT_EQ(cityBits.size(), (wa.city_lloc.cnt + 7) / 8 * 8);
  EXPECT_EQ(stateBits.size(), (wa.state_lloc.cnt + 7) / 8 * 8);
  // The first record follows an empty name; a record marked as the start of a run of its
  // name brings a name other than the one before it.
  EXPECT_TRUE(cityBits[0]);
  for (uint32_t k = 1; k <= wa.city_lloc.cnt; ++k) {
    MDB_mdr_ustreet_type street;
    ASSERT_EQ(MDB_mdr_get_lloc_rec(&wa, &street, k, 1, 0, nullptr), 0u);
    if (street.map_lbl & 0x800000) { EXPECT_TRUE(cityBits[k - 1]) << k; }
  }
  for (std::size_t i = wa.city_lloc.cnt; i < cityBits.size(); ++i) EXPECT_FALSE(cityBits[i]) << i;
}

// Sets the cancel test at the first report of the second family's trim (after the first
// family's trim ended at 100).
class CancellingProgress_t : public thr::Progress_t {
 public:
  explicit CancellingProgress_t(thr::CancelRequested_t& cancel) : mCancel(cancel) {}
  void Completed(unsigned int n) override {
    thr::Progress_t::Completed(n);
    if (n == 100) mFirstDone = true;
    if (mFirstDone && n < 100) mCancel.Set();
  }

 private:
  thr::CancelRequested_t& mCancel;
  bool mFirstDone = false;
};

TEST(MicIndexBuilder, TrimmedIndexSortFileAndCompanionPerFamily) {
  ImageProducts_t const products({IndexedFamily(true), IndexedFamily(false)});
  uint32_t const a = products.Families()[0].productIds[0], b = products.Families()[1].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{a, 1}, {a, 3}, {b, 2}});
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t const never;
  std::wstring const folder = win::AppTempPath() + L"GdxIndexBuilder/";
  {
    mic::IndexBuilder_t const builder(progress, never, *selection.mDatabase);
    std::wstring const an = folder + mic::EightDigits(a >> 16), bn = folder + mic::EightDigits(b >> 16);
    // The second family has no sort file: its index and companion only.
    EXPECT_EQ(builder.Files(),
              (std::vector<std::wstring>{an + L".MDR", an + L".SRT", an + L".MD2", bn + L".MDR", bn + L".MD2"}));
    std::vector<std::string> inFolder;
    for (auto const& entry : std::filesystem::directory_iterator(base::string::ToUtf8(folder))) {
      inFolder.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(inFolder.size(), 5u);
    CheckCompanion(an, static_cast<uint16_t>(a >> 16), {70001, 70003});
    CheckCompanion(bn, static_cast<uint16_t>(b >> 16), {70002});
    EXPECT_EQ(progress.Total(), 200u);
    EXPECT_EQ(IndexMaps(an + L".MDR", static_cast<uint16_t>(a >> 16)), (std::vector<uint32_t>{70001, 70003}));
    EXPECT_EQ(IndexMaps(bn + L".MDR", static_cast<uint16_t>(b >> 16)), (std::vector<uint32_t>{70002}));
    std::ifstream sort(base::string::ToUtf8(an + L".SRT"), std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(sort), std::istreambuf_iterator<char>()),
              products.Families()[0].sortFile);
  }
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// A family whose index has the second layout: its trimmed index and the companion index
// built over it.
TEST(MicIndexBuilder, SecondLayoutIndexAndCompanion) {
  FamilySpec_t family = IndexedFamily(true);
  family.secondLayout = true;
  ImageProducts_t const products({family});
  uint32_t const a = products.Families()[0].productIds[0];
  ASSERT_NE(products.Families()[0].searchIndex.at(39) & 0x2, 0);
  mic::MapImgDatabase_t const selection = Select(products, {{a, 1}, {a, 3}});
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t const never;
  {
    mic::IndexBuilder_t const builder(progress, never, *selection.mDatabase);
    std::wstring const stem = win::AppTempPath() + L"GdxIndexBuilder/" + mic::EightDigits(a >> 16);
    EXPECT_EQ(builder.Files(), (std::vector<std::wstring>{stem + L".MDR", stem + L".SRT", stem + L".MD2"}));
    EXPECT_EQ(IndexMaps(stem + L".MDR", static_cast<uint16_t>(a >> 16)), (std::vector<uint32_t>{70001, 70003}));
    std::ifstream in(base::string::ToUtf8(stem + L".MD2"), std::ios::binary);
    Bytes const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    mdr_md2_test::Md2File_t const md2(bytes);
    ASSERT_GE(md2.bytes.size(), 236u);
    EXPECT_EQ(md2.U32s(md2.D(11, false)), (std::vector<uint32_t>{70001, 70003}));
  }
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

TEST(MicIndexBuilder, CancelDuringTheSecondTrimTakesEverythingBack) {
  ImageProducts_t const products({IndexedFamily(true), IndexedFamily(true)});
  uint32_t const a = products.Families()[0].productIds[0], b = products.Families()[1].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{a, 1}, {b, 2}});
  thr::CancelRequestedFunctor_t cancel;
  CancellingProgress_t progress(cancel);
  EXPECT_THROW(mic::IndexBuilder_t(progress, cancel, *selection.mDatabase), glo::Terminate_t);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

TEST(MicIndexBuilder, ALinkAtTheFolderNameIsRemovedNotFollowed) {
  ImageProducts_t const products({IndexedFamily(false)});
  uint32_t const a = products.Families()[0].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{a, 1}});
  tlx::test::TempFolder_t victim{"mic_victim_"};
  victim.MakeFile("KEEP", tlx::test::Bytes{9});
  std::filesystem::path const folder = base::string::ToUtf8(win::AppTempPath() + L"GdxIndexBuilder");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory_symlink(victim.Path(), folder);
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t const never;
  {
    mic::IndexBuilder_t const builder(progress, never, *selection.mDatabase);
    EXPECT_FALSE(std::filesystem::is_symlink(folder));
    EXPECT_EQ(builder.Files().size(), 2u);
  }
  EXPECT_EQ(victim.ReadFile("KEEP"), tlx::test::Bytes{9});
}

// The tests run as root, for whom no folder is locked against removal: a plain file at the
// first folder's name makes that folder one that cannot be cleared. Everything then goes
// to the second folder, which is emptied first, and the file is left alone.
TEST(MicIndexBuilder, AFirstFolderThatCannotBeClearedSendsEverythingToTheSecond) {
  ImageProducts_t const products({IndexedFamily(true)});
  uint32_t const a = products.Families()[0].productIds[0];
  mic::MapImgDatabase_t const selection = Select(products, {{a, 2}});
  std::filesystem::path const first = base::string::ToUtf8(win::AppTempPath() + L"GdxIndexBuilder");
  std::filesystem::path const second = base::string::ToUtf8(win::AppTempPath() + L"GdxIndexBuilder2");
  std::filesystem::remove_all(first);
  std::filesystem::remove_all(second);
  { std::ofstream(first) << "in the way"; }
  std::filesystem::create_directory(second);
  { std::ofstream(second / "OLD.MDR") << "from an earlier build"; }
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t const never;
  {
    mic::IndexBuilder_t const builder(progress, never, *selection.mDatabase);
    std::wstring const stem = win::AppTempPath() + L"GdxIndexBuilder2/" + mic::EightDigits(a >> 16);
    EXPECT_EQ(builder.Files(), (std::vector<std::wstring>{stem + L".MDR", stem + L".SRT", stem + L".MD2"}));
    EXPECT_FALSE(std::filesystem::exists(second / "OLD.MDR"));
    EXPECT_EQ(IndexMaps(stem + L".MDR", static_cast<uint16_t>(a >> 16)), (std::vector<uint32_t>{70002}));
    CheckCompanion(stem, static_cast<uint16_t>(a >> 16), {70002});
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(first));
  std::vector<std::string> const left = LeftBehind();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(left[0], first));
  std::filesystem::remove(first);
}

}  // namespace mic_index_builder_test
