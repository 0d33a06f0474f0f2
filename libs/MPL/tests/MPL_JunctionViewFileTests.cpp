// Junction-view files of product families in the product directory: the family taken from
// the upper half of an id, families without a file or with a file that is not there, and
// files cut short read through the opened file.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "FIL_Exception.h"
#include "FIL_FileIntf.h"
#include "GLO_AutoPtr.h"
#include "MPL_JunctionViewFile.h"
#include "MPL_ProductFileFactory.h"
#include "MPL_ProductFixture.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TLX_JunctionViewFile.h"
#include "TLX_TestFolder.h"

namespace mpl_junction_view_file_tests {

using namespace tlx::mapbuild;
using tdb::Family_t;

void RegisterMassStorage() {
  static std::once_flag once;
  std::call_once(once, [] {
    glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
    mpl::ProductFileFactory().AddOpenProductFileStrategy(strategy);
  });
}

Family_t FamilyOf(uint16_t id, Family_t::OptFile_t const& junctionViews) {
  return Family_t(id, L"Family", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {}, junctionViews, {}, {}, {}, {});
}

// Families in the product directory while it lives, each with one product.
struct Directory_t {
  tlx::test::TempFolder_t folder{"mpl_jcv_"};
  mpl_product_fixture::Products_t products{{}};
  Directory_t() { RegisterMassStorage(); }
  void Add(Family_t const& family) {
    tdb::ProductDir().AddProduct(family, tdb::Product_t(static_cast<uint32_t>(family.Id()) << 16 | 1));
  }
};

Bytes ReadAll(fil::FileIntf_t& file) {
  Bytes out;
  uint8_t chunk[1000];
  while (unsigned long const n = file.Read(chunk, sizeof chunk)) out.insert(out.end(), chunk, chunk + n);
  return out;
}

TEST(MplJunctionViewFile, TheFamilyIsTheUpperHalfOfTheId) {
  Directory_t d;
  Bytes const twelve = BuildJunctionViewFile(300), other = BuildJunctionViewFile(200);
  d.Add(FamilyOf(0x0012, d.folder.MakeFile("F12.JCV", twelve)));
  d.Add(FamilyOf(0x0034, d.folder.MakeFile("F34.JCV", other)));
  glo::AutoPtr<fil::FileIntf_t> byId = mpl::JunctionViewFile(0x00120034u);
  ASSERT_NE(byId.get(), nullptr);
  EXPECT_EQ(ReadAll(*byId), twelve);
  glo::AutoPtr<fil::FileIntf_t> byFamily = mpl::JunctionViewFile(static_cast<unsigned short>(0x0034));
  ASSERT_NE(byFamily.get(), nullptr);
  EXPECT_EQ(ReadAll(*byFamily), other);
  EXPECT_EQ(mpl::JunctionViewFile(0x00350012u).get(), nullptr) << "no family 0x0035";
}

TEST(MplJunctionViewFile, NoFileGivesAnEmptyPointer) {
  Directory_t d;
  d.Add(FamilyOf(0x0012, {}));
  d.Add(FamilyOf(0x0013, d.folder.PathOf("MISSING.JCV")));
  // Named while it was there, removed before it is opened.
  d.Add(FamilyOf(0x0015, d.folder.MakeFile("GONE.JCV", BuildJunctionViewFile(10))));
  std::filesystem::remove(d.folder.Path() / "GONE.JCV");
  EXPECT_EQ(mpl::JunctionViewFile(static_cast<unsigned short>(0x0012)).get(), nullptr) << "no file named";
  EXPECT_EQ(mpl::JunctionViewFile(static_cast<unsigned short>(0x0013)).get(), nullptr) << "the file is not there";
  EXPECT_EQ(mpl::JunctionViewFile(static_cast<unsigned short>(0x0014)).get(), nullptr) << "no such family";
  EXPECT_EQ(mpl::JunctionViewFile(0x00150000u).get(), nullptr) << "the file is gone";
}

// Files cut at and around page boundaries read back exactly their bytes; reads stop at the
// end and a read from past the end is a file-position error.
TEST(MplJunctionViewFile, FilesCutShortReadToTheirEnd) {
  Directory_t d;
  Bytes const sample = SampleJunctionViewFile();
  std::vector<std::size_t> const sizes = {0, 1, 4095, 4096, 4097, 12 * 4096 + 1, sample.size()};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    std::size_t const size = sizes[i];
    uint16_t const id = static_cast<uint16_t>(0x20 + i);
    Bytes const cut(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(size));
    d.Add(FamilyOf(id, d.folder.MakeFile("CUT" + std::to_string(size) + ".JCV", cut)));
    glo::AutoPtr<fil::FileIntf_t> file = mpl::JunctionViewFile(id);
    ASSERT_NE(file.get(), nullptr) << size;
    EXPECT_EQ(file->Size(), size);
    EXPECT_EQ(ReadAll(*file), cut) << size;
    uint8_t byte = 0;
    EXPECT_EQ(file->Read(&byte, 1), 0u) << size;
    if (size > 0) {
      EXPECT_EQ(file->ReadAt(size - 1, &byte, 8), 1u) << size;
      EXPECT_EQ(byte, cut.back()) << size;
    }
    EXPECT_THROW(file->ReadAt(size + 1, &byte, 1), fil::BadFilePosition_t) << size;
  }
}

}  // namespace mpl_junction_view_file_tests
