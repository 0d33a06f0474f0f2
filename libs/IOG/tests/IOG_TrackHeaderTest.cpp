// Track header records D310 to D312 against the struct generator's bytes, and the tracks
// they become.
#include <gtest/gtest.h>


#include "IOG_TrackHeader.h"
#include "IOL_Exception.h"
#include "TLX_LinkRecords.h"

namespace iog_trackheadertest {

using Bytes_t = std::vector<unsigned char>;

Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes("trkhdr " + arguments); }

iol::Frame_t FrameOf(const Bytes_t& bytes) { return iol::Frame_t(99, bytes.data(), bytes.size()); }

TEST(IogTrackHeaderTest, HeadersBecomeTracksWithTheirNamesAndColours) {
  // The arguments hold the colour code on the wire, while color is the geodata colour expected
  // from it; the two are numbered differently, as with code 4 for colour 5.
  struct Row_t {
    const char* arguments;
    bool wide;
    bool display;
    int color;
  };
  for (const Row_t& row : std::vector<Row_t>{{"310 1 4 Hike", false, true, 5},
                                             {"310 0 255 Hike", false, false, 9},
                                             {"312 1 16 Hike", true, true, 17},
                                             {"312 1 255 Hike", true, true, 9}}) {
    const Bytes_t bytes = Generated(row.arguments);
    // D312 derives from D310, so one pointer type serves both and the calls below reach the
    // version of the actual record.
    std::unique_ptr<iog::D310TrkHdr_t> header =
        row.wide ? std::make_unique<iog::D312TrkHdr_t>() : std::make_unique<iog::D310TrkHdr_t>();
    header->AcceptFrame(FrameOf(bytes));
    EXPECT_EQ(header->ProduceFrame().Bytes(), bytes) << row.arguments;
    std::string name;
    gdb::TrackId_t key;
    gdb::Track_t track;
    header->ProduceGdbTrack(name, key, track);
    EXPECT_EQ(name, "Hike");
    EXPECT_TRUE(key.NameRef().Str().empty());
    EXPECT_EQ(track.Display(), row.display) << row.arguments;
    // Code 255 ends as colour 9 for both records, although Color110_t by itself gives colour 0 for
    // 255; the header makes its own choice for a track without a colour.
    EXPECT_EQ(track.Color(), static_cast<gdb::Color_t>(row.color)) << row.arguments;
  }
}

TEST(IogTrackHeaderTest, ColourCodesOutsideTheTableFailOrAreReplaced) {
  EXPECT_THROW(iog::D310TrkHdr_t().AcceptFrame(FrameOf(Generated("310 1 16 x"))), iol::BadFrame_t);
  iog::D312TrkHdr_t d312;
  // Code 16 is an error for D310 but a listed colour for D312, so a higher code is needed here.
  // D312 does not fail on it but stores 255 in its place.
  d312.AcceptFrame(FrameOf(Generated("312 1 40 x")));
  EXPECT_EQ(d312.colorCode, 255);
  Bytes_t noEnd = Generated("310 1 1 x");
  noEnd.pop_back();
  EXPECT_THROW(iog::D310TrkHdr_t().AcceptFrame(FrameOf(noEnd)), iol::BadFrame_t);
}

TEST(IogTrackHeaderTest, ATrackGoesAsItsKeysNameAndItsColoursCode) {
  gdb::Track_t track;
  track.Display(false);
  // Colour 17 shows the difference in writing: D310 has no code for it and sends 255, while D312
  // sends 16.
  track.Color(static_cast<gdb::Color_t>(17));
  const gdb::TrackId_t key(gdb::Name_t(L"R\u00fcckweg"), static_cast<gdb::TrackType_t::Type_t>(0));
  iog::D310TrkHdr_t d310;
  d310.AcceptGdbTrack(key, track);
  EXPECT_EQ(d310.ProduceFrame().Bytes(), Generated("310 0 255 R\u00fcckweg"));
  iog::D312TrkHdr_t d312;
  d312.AcceptGdbTrack(key, track);
  EXPECT_EQ(d312.ProduceFrame().Bytes(), Generated("312 0 16 R\u00fcckweg"));
}

TEST(IogTrackHeaderTest, AnIndexOrAnEmptyIdentifierNamesTheTrack) {
  iog::D311TrkHdr_t d311;
  // D311 carries only an index, so the track is named by its decimal digits.
  d311.AcceptFrame(FrameOf(Generated("311 12")));
  std::string name;
  gdb::TrackId_t key;
  gdb::Track_t track;
  d311.ProduceGdbTrack(name, key, track);
  EXPECT_EQ(name, "12");
  iog::D310TrkHdr_t unnamed;
  unnamed.AcceptFrame(FrameOf(Generated("310 1 3 ''")));
  // The string still holds "12" from the header before, so this also shows that the call
  // overwrites an old name when the identifier is empty.
  unnamed.ProduceGdbTrack(name, key, track);
  EXPECT_EQ(name, "Track");
  EXPECT_EQ(name, iog::TrackHeader_t::DefaultTrackName());
}

}  // namespace iog_trackheadertest
