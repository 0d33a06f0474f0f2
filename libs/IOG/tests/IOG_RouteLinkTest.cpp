// The route link record D210 against the struct generator's bytes, and its legs.
#include <gtest/gtest.h>


#include "IOG_RouteLink.h"
#include "IOL_Exception.h"
#include "TLX_LinkRecords.h"

namespace iog_routelinktest {

using Bytes_t = std::vector<unsigned char>;

// The arguments follow the order class, direction, link type, map id, link id, extended id and
// name.
Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes("d210 " + arguments); }

iol::Frame_t FrameOf(const Bytes_t& bytes) { return iol::Frame_t(98, bytes.data(), bytes.size()); }

TEST(IogRouteLinkTest, ALinkReadsIntoALegAndBack) {
  // A different value in each field makes a swap of two fields visible: class 1 becomes a road
  // link, direction 2 becomes backward, and 7 and 9 must land in link type and map id.
  const Bytes_t bytes = Generated("1 2 7 9 0x00ABCDEF 0102030405060708 'Main Street'");
  iog::D210RteLink_t link;
  link.AcceptFrame(FrameOf(bytes));
  EXPECT_EQ(link.ProduceFrame().Bytes(), bytes);
  gdb::Path_t path;
  link.ProduceGdbPath(path);
  EXPECT_EQ(path.Type(), gdb::Path_t::RoadLink);
  EXPECT_EQ(path.Direction(), gdb::Path_t::Backward);
  EXPECT_EQ(path.LinkType(), 7);
  EXPECT_EQ(path.MapId(), 9u);
  EXPECT_EQ(path.LinkId(), 0x00ABCDEFu);
  // The hexadecimal digits are taken pair by pair from the left, so the extended id keeps its byte
  // order and is not turned round like a number.
  EXPECT_EQ(path.FeatureId().Bytes(), (gdb::ExtFeatureId_t::Bytes_t{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(path.Name(), L"Main Street");
  iog::D210RteLink_t back;
  back.AcceptGdbPath(path);
  EXPECT_EQ(back.ProduceFrame().Bytes(), bytes);
}

// A feature class of 300 exceeds a byte. It is not clipped: the whole leg is given up, its other
// ids included, and the record goes out with class 3 and its ids set to all ones.
TEST(IogRouteLinkTest, ALegOfAWideFeatureClassGoesAsADefaultLeg) {
  const gdb::Path_t wide(gdb::Path_t::RoadLink, 42, gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{1, 1, 1, 1, 1, 1, 1, 1}), 5, 300,
                         gdb::Path_t::Forward, geo::Polyline_t());
  iog::D210RteLink_t link;
  link.AcceptGdbPath(wide);
  EXPECT_EQ(link.ProduceFrame().Bytes(), Generated("3 0 0 0 0xFFFFFFFF FFFFFFFFFFFFFFFF ''"));
}

TEST(IogRouteLinkTest, CodesOutsideTheirValuesAreBadFrames) {
  iog::D210RteLink_t link;
  link.AcceptFrame(FrameOf(Generated("255 0 0 0 0 0000000000000000 ''")));
  // 255 is accepted although it lies far above the other class codes. The record keeps it as read,
  // and only the produced path turns it into a direct leg.
  EXPECT_EQ(link.classCode.Code(), 255u);
  gdb::Path_t path;
  link.ProduceGdbPath(path);
  EXPECT_EQ(path.Type(), gdb::Path_t::Direct);
  // Each string breaks one field only: class 4 in the first, direction 3 in the second, both one
  // past the largest small code accepted.
  for (const char* arguments : {"4 0 0 0 0 0000000000000000 x", "0 3 0 0 0 0000000000000000 x"}) {
    iog::D210RteLink_t bad;
    EXPECT_THROW(bad.AcceptFrame(FrameOf(Generated(arguments))), iol::BadFrame_t) << arguments;
  }
  Bytes_t noText = Generated("0 0 0 0 0 0000000000000000 x");
  // The last byte ends the text, so without it the name has no end and the frame is refused.
  noText.pop_back();
  EXPECT_THROW(iog::D210RteLink_t().AcceptFrame(FrameOf(noText)), iol::BadFrame_t);
}

}  // namespace iog_routelinktest
