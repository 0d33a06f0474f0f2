// Route header records D200 to D202 against the struct generator's bytes, and the route keys
// they become.
#include <gtest/gtest.h>


#include "IOG_RouteHeader.h"
#include "IOL_Exception.h"
#include "TLX_LinkRecords.h"

namespace iog_routeheadertest {

using Bytes_t = std::vector<unsigned char>;

Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes("rtehdr " + arguments); }

// 29 is the id the maker gives a D200 header; the tests use it for D201 and D202 frames as well.
iol::Frame_t FrameOf(const Bytes_t& bytes) { return iol::Frame_t(29, bytes.data(), bytes.size()); }

gdb::RouteId_t Key(const std::wstring& name) { return gdb::RouteId_t(gdb::Name_t(name), true); }

TEST(IogRouteHeaderTest, RouteZeroIsTheActiveRouteAndNumbersStopAt255) {
  // The two ends of the one-byte route number; 256, tried after the loop, must throw and not wrap
  // round to 0, which would name the active route.
  for (int number : {0, 255}) {
    iog::D200RteHdr_t d200;
    d200.AcceptGdbRouteId(Key(L"x"), static_cast<unsigned>(number));
    EXPECT_EQ(d200.ProduceFrame().Bytes(), Generated("200 " + std::to_string(number)));
    iog::D201RteHdr_t d201;
    d201.AcceptFrame(FrameOf(Generated("201 " + std::to_string(number) + " ''")));
    // Both headers are used through the D200 base class, so the same calls check the number rule
    // for either. The casts give the list a single element type.
    for (iog::D200RteHdr_t* header : {static_cast<iog::D200RteHdr_t*>(&d200), static_cast<iog::D200RteHdr_t*>(&d201)}) {
      std::string name;
      gdb::RouteId_t key;
      // Starts as true so that the false expected for route 255 has to be written by the call.
      bool active = true;
      header->ProduceGdbRouteId(name, key, active);
      EXPECT_EQ(active, number == 0) << number;
      // An empty comment keeps the auto-name flag.
      EXPECT_TRUE(key.AutoNamed());
    }
  }
  iog::D200RteHdr_t d200;
  EXPECT_THROW(d200.AcceptGdbRouteId(Key(L"x"), 256), base::except::OutOfRange_t);
}

TEST(IogRouteHeaderTest, ACommentIsUpperCasedCutPaddedAndNamesTheRoute) {
  iog::D201RteHdr_t d201;
  // The comment holds 20 bytes, and "TO THE LAKE AND BACK" is exactly 20 long, so " again" is
  // lost.
  d201.AcceptGdbRouteId(Key(L"to the lake and back again"), 4);
  EXPECT_EQ(d201.ProduceFrame().Bytes(), Generated("201 4 'TO THE LAKE AND BACK'"));
  iog::D201RteHdr_t read;
  read.AcceptFrame(FrameOf(Generated("201 4 'MY ROUTE__'")));
  std::string name;
  gdb::RouteId_t key;
  bool active = true;
  read.ProduceGdbRouteId(name, key, active);
  // The comment keeps its spaces: a route sent as "My Route" comes back as "MY ROUTE".
  EXPECT_EQ(name, "MY ROUTE");
  EXPECT_FALSE(key.AutoNamed());
  // As with waypoints, the name travels in the string and the key's own name stays empty; a
  // comment only clears the auto-name flag.
  EXPECT_TRUE(key.NameRef().Str().empty());
  EXPECT_FALSE(active);
  // A character that does not fit whole is left out, never cut in two.
  iog::D201RteHdr_t wide;
  // Nineteen letters and a two-byte character make 21 bytes, one over the field's 20.
  wide.AcceptGdbRouteId(Key(L"aaaaaaaaaaaaaaaaaaa\u00e9"), 1);
  EXPECT_EQ(wide.ProduceFrame().Bytes(), Generated("201 1 AAAAAAAAAAAAAAAAAAA"));
}

TEST(IogRouteHeaderTest, AnIdentifierTakesAtMost63BytesAndANul) {
  iog::D202RteHdr_t d202;
  // 63 bytes of text and the NUL fill 64; the case of the letters is kept, unlike in a D201
  // comment.
  d202.AcceptGdbRouteId(Key(std::wstring(70, L'r')), 9);
  EXPECT_EQ(d202.ProduceFrame().Bytes(), Generated("202 " + std::string(63, 'r')));
  iog::D202RteHdr_t unterminated;
  // Without a NUL, reading stops once 64 characters are taken and the record is still accepted. A
  // shorter text without a NUL, as in the last check, runs out of bytes first and is a bad frame.
  Bytes_t bytes = Generated("202 " + std::string(70, 'q') + " nonul");
  unterminated.AcceptFrame(FrameOf(bytes));
  EXPECT_EQ(unterminated.identifier.Text(), std::wstring(64, L'q'));
  iog::D202RteHdr_t trimmed;
  trimmed.AcceptFrame(FrameOf(Generated("202 'Home Run_  '")));
  std::string name;
  gdb::RouteId_t key;
  bool active = true;
  trimmed.ProduceGdbRouteId(name, key, active);
  EXPECT_EQ(name, "Home Run");
  EXPECT_FALSE(key.AutoNamed());
  EXPECT_FALSE(active);
  EXPECT_THROW(iog::D202RteHdr_t().AcceptFrame(FrameOf(Generated("202 short nonul"))), iol::BadFrame_t);
}

}  // namespace iog_routeheadertest
