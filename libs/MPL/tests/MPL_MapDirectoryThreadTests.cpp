// A product removed while another thread reads through one of its family's directories:
// the reader's reference keeps the directory alive until it lets go.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "MPL_MapDirectory.h"
#include "MPL_MapDirectoryFixture.h"

namespace mpl_map_directory_thread_tests {

using mpl_map_directory_fixture::Family_t;
using mpl_map_directory_fixture::IndexFile;
using mpl_map_directory_fixture::SortFile;

TEST(MplMapDirectoryThreads, ARemovalLeavesADirectoryInUseToItsLastUser) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4350, {{"FAMILY.MDR", IndexFile(tlx::mapbuild::mdr::SampleProduct())}, {"FAMILY.SRT", SortFile()}});
  std::atomic<int> phase{0};
  std::weak_ptr<mpl::MapDirectory_t> watched;
  int readsAfterRemoval = 0;
  bool openAfterRemoval = false;
  std::thread reader([&] {
    mpl::MapDirectoryPtr_t directory = mpl::MapDirectory(family.productId);
    watched = directory;
    phase = 1;
    auto readAll = [&] {
      int labels = 0;
      for (unsigned record = 1; record <= directory->CountryOldCount(); ++record) {
        MDB_mdr_ucountry_type country;
        directory->GetCountryOldInfo(record, country);
        if (!directory->GetLabel(country.lbl, 0).empty()) ++labels;
      }
      return labels;
    };
    // Reads run on while the other thread removes the product.
    while (phase.load() < 2) readAll();
    openAfterRemoval = directory->IsOpen();
    readsAfterRemoval = readAll();
    directory.reset();
  });
  while (phase.load() < 1) std::this_thread::yield();
  tdb::ProductDir().RemoveProduct(family.productId);
  EXPECT_FALSE(watched.expired()) << "the reader still holds it";
  phase = 2;
  reader.join();
  EXPECT_TRUE(openAfterRemoval);
  EXPECT_EQ(readsAfterRemoval, 3);
  EXPECT_TRUE(watched.expired()) << "freed by its last user";
}

}  // namespace mpl_map_directory_thread_tests
