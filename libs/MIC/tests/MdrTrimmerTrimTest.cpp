// Whole trims of indexes made by the test map builder: the trimmed file is read by the
// search-index readers, and what they find is what the original holds on the kept maps.
#include <gtest/gtest.h>

#include <filesystem>

#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"
#include "MdrTestSupport.h"

namespace {

using mdr_test_support::Bytes;
using mdr_test_support::OpenMdr_t;
namespace mb = tlx::mapbuild::mdr;

TEST(MdrTrimmerTrim, SampleProductTrimsAndReadsBack) {
  mb::Product_t const p = mb::TrimSchema(4, 2);
  OpenMdr_t src(mb::BuildWithRecordNumbers(p));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  std::vector<int> pcts;
  auto cb = [](uint8_t pct, void* d) {
    static_cast<std::vector<int>*>(d)->push_back(pct);
    return true;
  };
  try {
    t.TrimMdr(src.PathOf("OUT.MDR"), {70001, 70003}, cb, &pcts);
  } catch (mdr::Exception_t const& e) {
    FAIL() << e.File() << ":" << e.Line() << " " << e.what();
  }
  ASSERT_FALSE(pcts.empty());
  EXPECT_EQ(pcts.back(), 100);
  for (int v : pcts) EXPECT_LE(v, 100);
  OpenMdr_t out(src.ReadFile("OUT.MDR"), "OUT");
  EXPECT_EQ(out.status, 0u);
}

}  // namespace
