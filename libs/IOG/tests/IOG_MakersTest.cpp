// The record makers: the class and fresh values of each listed data type, and the refusals.
#include <gtest/gtest.h>

#include "IOA_Exception.h"
#include "IOG_Makers.h"

namespace iog_makerstest {

// The makers return base class pointers, so the class is checked with a cast and the rest through
// the record id and the bytes of an untouched record.
TEST(IogMakersTest, EachListedTypeMakesItsClassWithFreshValues) {
  EXPECT_NE(dynamic_cast<iog::D201RteHdr_t*>(iog::MakeRouteHeader({'D', 201}).get()), nullptr);
  EXPECT_NE(dynamic_cast<iog::D202RteHdr_t*>(iog::MakeRouteHeader({'D', 202}).get()), nullptr);
  EXPECT_EQ(iog::MakeRouteLink({'D', 210})->Id(), 98);
  EXPECT_EQ(iog::MakeRouteHeader({'D', 200})->Id(), 29);
  const auto d304 = iog::MakeTrackPoint({'D', 304});
  EXPECT_EQ(d304->Id(), 34);
  // A fresh point is 23 bytes long and not all zeros, so clearing the record's memory would not
  // give the same result.
  EXPECT_EQ(d304->ProduceFrame().Bytes(), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x51, 0x59,
                                                                      0x04, 0x69, 0x51, 0x59, 0x04, 0x69, 0, 0xFF, 0}));
  // D310 and D312 share a layout but not their fresh colour code: 255 against 0.
  EXPECT_EQ(iog::MakeTrackHeader({'D', 310})->ProduceFrame().Bytes(), (std::vector<unsigned char>{0, 255, 0}));
  EXPECT_EQ(iog::MakeTrackHeader({'D', 312})->ProduceFrame().Bytes(), (std::vector<unsigned char>{0, 0, 0}));
  EXPECT_EQ(iog::MakeTrackHeader({'D', 311})->ProduceFrame().Bytes(), (std::vector<unsigned char>{0, 0}));
}

TEST(IogMakersTest, UnlistedNumbersAreNotFound) {
  EXPECT_THROW(iog::MakeTrackPoint({'D', 305}), ioa::DataTypeNotFound_t);
  EXPECT_THROW(iog::MakeTrackHeader({'D', 313}), ioa::DataTypeNotFound_t);
  EXPECT_THROW(iog::MakeRouteLink({'D', 211}), ioa::DataTypeNotFound_t);
  EXPECT_THROW(iog::MakeRouteHeader({'D', 203}), ioa::DataTypeNotFound_t);
}

// A wrong number is an exception the caller can handle; a wrong tag ends the process. 'A', 200
// fails although 'D', 200 is listed, so the tag alone decides.
TEST(IogMakersDeathTest, AnEntryThatIsNoDataTypeIsABrokenPrecondition) {
  EXPECT_DEATH(iog::MakeTrackPoint({'A', 110}), "");
  EXPECT_DEATH(iog::MakeRouteHeader({'A', 200}), "");
}

}  // namespace iog_makerstest
