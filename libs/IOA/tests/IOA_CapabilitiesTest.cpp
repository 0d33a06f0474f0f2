// The capability list and its queries, the candidate tables, product data, the inventory
// and the one-value packets.
#include <gtest/gtest.h>

#include <sstream>

#include "IOA_Candidates.h"
#include "IOA_Exception.h"
#include "IOA_Packet.h"
#include "IOA_ProductData.h"
#include "IOA_ProductInventory.h"
#include "IOA_Protocols.h"
#include "IOL_Exception.h"

namespace ioa_capabilitiestest {

using Bytes_t = std::vector<unsigned char>;

iol::Frame_t FrameOf(uint16_t id, const Bytes_t& bytes) { return iol::Frame_t(id, bytes.data(), bytes.size()); }

// Reads the candidate tables' own notation through their own reader, so the lists in these tests
// are built as table rows are.
ioa::Protocols_t Parse(const std::string& text) {
  ioa::Protocols_t protocols;
  std::istringstream in(text);
  ioa::Candidates_t::ReadProtocols(in, protocols);
  return protocols;
}

TEST(IoaProtocolsTest, QueriesFollowTheDataTypesAfterTheirProtocol) {
  EXPECT_TRUE(Parse("A100 D108 A200 D201 D108 D210").SupportsRouteTransfer());
  EXPECT_TRUE(Parse("A201 D202 D108 D210").SupportsRouteTransfer());
  // D211 is a data type, only not one the route query accepts, so the answer is false and not an
  // exception.
  EXPECT_FALSE(Parse("A201 D202 D108 D211").SupportsRouteTransfer());
  EXPECT_FALSE(Parse("A100 D111").SupportsWaypointTransfer());
  EXPECT_TRUE(Parse("A100 D110").SupportsWaypointTransfer());
  // A100 ends the list here, with nothing where its data type belongs. In the next case A200
  // stands in that place and the later D100 does not help: both throw.
  EXPECT_THROW(Parse("L001 A100").SupportsWaypointTransfer(), ioa::Exception_t);
  EXPECT_THROW(Parse("A100 A200 D201 D100").SupportsWaypointTransfer(), ioa::Exception_t);
  EXPECT_FALSE(Parse("L001").SupportsWaypointTransfer());
  EXPECT_TRUE(Parse("A301 D310 D301").SupportsTrackTransfer());
  // A data type checked anywhere in the list.
  EXPECT_TRUE(Parse("A918 A100 D100 D918").SupportsProductInventory());
  // A missing D918 gives false, unlike the waypoint query, which throws when the place after A100
  // holds no data type.
  EXPECT_FALSE(Parse("A918").SupportsProductInventory());
  EXPECT_TRUE(Parse("A601").SupportsNaming());
  EXPECT_EQ((ioa::Protocol_t{'L', 1}).Name(), "L001");
  // Three digits are the least width, not the greatest: 1 is padded to 001 and 1014 stays whole.
  EXPECT_EQ((ioa::Protocol_t{'A', 1014}).Name(), "A1014");
}

TEST(IoaProtocolsTest, FramesHoldCompleteThreeByteEntries) {
  ioa::Protocols_t protocols;
  // Each number is little-endian, so 0x6E, 0 is 110. The last two bytes are an unfinished entry;
  // it is dropped and does not come back in the produced frame.
  protocols.AcceptFrame(FrameOf(253, {'A', 100, 0, 'D', 0x6E, 0, 'A', 1}));
  EXPECT_EQ(protocols.Entries(), (std::vector<ioa::Protocol_t>{{'A', 100}, {'D', 110}}));
  EXPECT_EQ(protocols.ProduceFrame().Bytes(), (Bytes_t{'A', 100, 0, 'D', 0x6E, 0}));
}

TEST(IoaCandidatesTest, ARowStandsForItsVersionUpToTheNextRow) {
  struct Case_t {
    uint16_t product;
    int16_t version;
    int result;
    int16_t row;
  };
  // FindBest returns 0 for a row found, 1 for an unknown product and 2 for a known product whose
  // rows all start above the version. For product 29, version 399 still takes row 0, 400 and 500
  // take row 400, and -1 lies below its first row.
  for (const Case_t& c : std::vector<Case_t>{{29, 399, 0, 0}, {29, 400, 0, 400}, {29, 500, 0, 400}, {29, -1, 2, 0},
                                             {77, 355, 0, 350}, {9999, 100, 1, 0}}) {
    ioa::Candidates_t::Candidate_t candidate;
    EXPECT_EQ(ioa::NoPcpCandidates().FindBest(c.product, c.version, candidate), c.result) << c.product << " " << c.version;
    if (c.result == 0) { EXPECT_EQ(candidate.softwareVersion, c.row); }
  }
  ioa::Candidates_t::Candidate_t candidate;
  ASSERT_EQ(ioa::NoPcpCandidates().FindBest(29, 399, candidate), 0);
  // Every row gets the suffix.
  EXPECT_EQ(candidate.protocols.Entries().back(), (ioa::Protocol_t{'D', 700}));
  EXPECT_TRUE(candidate.protocols.SupportsWaypointTransfer());
  // Version 399 fell to row 0, whose A100 is followed by D101. Stepping past the found entry
  // relies on A100 being in the list and not last, which the waypoint query above has just
  // confirmed.
  EXPECT_EQ(*(candidate.protocols.find({'A', 100}) + 1), (ioa::Protocol_t{'D', 101}));
  // The first row of a product and version wins.
  const char* const rows[] = {"5 0 A100 D100", "5 0 A100 D101", "5 10"};
  // Version 3 lies between rows 0 and 10, and of the two rows for 0 the first is taken. The row
  // for 10 has no entries, so version 11 is found with an empty list, which also shows that the
  // reused candidate keeps nothing from the lookup before.
  ioa::Candidates_t table(3, rows, "");
  ASSERT_EQ(table.FindBest(5, 3, candidate), 0);
  EXPECT_EQ(candidate.protocols.Entries(), (std::vector<ioa::Protocol_t>{{'A', 100}, {'D', 100}}));
  ASSERT_EQ(table.FindBest(5, 11, candidate), 0);
  EXPECT_TRUE(candidate.protocols.empty());
}

TEST(IoaCandidatesTest, FillRulesSynthesizeOrAppend) {
  ioa::Protocols_t none;
  ioa::SynthesizeMissingPcp(ioa::ProductData_t(7, 100, {}), none);
  EXPECT_FALSE(none.SupportsTrackTransfer());
  EXPECT_TRUE(none.SupportsWaypointTransfer());
  ioa::Protocols_t unknown;
  ioa::SynthesizeMissingPcp(ioa::ProductData_t(9999, 100, {}), unknown);
  EXPECT_TRUE(unknown.empty());
  // A001 is appended whether or not the table has a row; product 67 gets A900 from 2.02
  // to just below 2.05.
  for (int16_t version : {201, 202, 204, 205}) {
    // The list starts without A001, so the PCP answer below can only come from the appending.
    ioa::Protocols_t list = Parse("L001 A010");
    ioa::AppendMissingProtocols(ioa::ProductData_t(67, version, {}), list);
    EXPECT_EQ(list.SupportsMapInstallation(), version == 202 || version == 204) << version;
    EXPECT_TRUE(list.SupportsPCP());
  }
  // Both protocols are already listed and 202 lies in the range for A900, so a size of 2 shows
  // that neither is added twice.
  ioa::Protocols_t once = Parse("A001 A900");
  ioa::AppendMissingProtocols(ioa::ProductData_t(67, 202, {}), once);
  EXPECT_EQ(once.size(), 2u);
}

TEST(IoaProductDataTest, ReadsIdVersionAndCompleteTexts) {
  ioa::ProductData_t shortData;
  // Three bytes hold the id and only half of the version, which is too short; the four bytes of
  // the next case are enough, with 0x90, 0x01 read as 400.
  EXPECT_THROW(shortData.AcceptFrame(FrameOf(255, {1, 0, 2})), iol::BadFrame_t);
  ioa::ProductData_t bare;
  bare.AcceptFrame(FrameOf(255, {29, 0, 0x90, 0x01}));
  EXPECT_EQ(bare.ProductId(), 29);
  EXPECT_EQ(bare.SoftwareVersion(), 400);
  EXPECT_TRUE(bare.Descriptions().empty());
  EXPECT_EQ(bare.DisplayName(), L"");
  ioa::ProductData_t texts;
  // The version bytes 0xFF, 0xFF are read as signed, giving -1. The closing "cut" has no NUL and
  // is left out of the texts.
  texts.AcceptFrame(FrameOf(255, {1, 0, 0xFF, 0xFF, 'U', 'n', 'i', 't', ' ', 'S', 'o', 'f', 't', 'w', 'a', 'r', 'e', 0,
                                  'x', 0, 'c', 'u', 't'}));
  EXPECT_EQ(texts.SoftwareVersion(), -1);
  EXPECT_EQ(texts.Descriptions(), (std::vector<std::wstring>{L"Unit Software", L"x"}));
  EXPECT_EQ(texts.DisplayName(), L"Unit");
  // The display name ends before the first "Software", whether it starts with a capital or a small
  // letter; a text without the word is used whole.
  EXPECT_EQ(ioa::ProductData_t(1, 1, {L"A Software B Software"}).DisplayName(), L"A");
  EXPECT_EQ(ioa::ProductData_t(1, 1, {L"A software B"}).DisplayName(), L"A");
  EXPECT_EQ(ioa::ProductData_t(1, 1, {L"Plain"}).DisplayName(), L"Plain");
  ioa::ProductData_t back;
  // A negative version, letters outside ASCII and an empty last text go through the frame; the
  // empty text has to come back as an entry of its own.
  back.AcceptFrame(ioa::ProductData_t(7, -3, {L"\u00e9t\u00e9", L""}).ProduceFrame());
  EXPECT_EQ(back.Descriptions(), (std::vector<std::wstring>{L"\u00e9t\u00e9", L""}));
}

// Packs one region: id, product and flags in 8 little-endian bytes, two 13-byte text fields padded
// with zeros, then the third text with its NUL. A text of 13 or more characters fills its field
// and leaves no NUL in it.
Bytes_t Region(uint8_t id, uint16_t product, uint32_t flags, const std::string& one, const std::string& two,
               const std::string& three) {
  Bytes_t out = {id, 0, static_cast<unsigned char>(product), static_cast<unsigned char>(product >> 8)};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(flags >> (8 * i)));
  for (const std::string* text : {&one, &two}) {
    Bytes_t field(13, 0);
    std::copy(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(13, text->size())), field.begin());
    out.insert(out.end(), field.begin(), field.end());
  }
  out.insert(out.end(), three.begin(), three.end());
  out.push_back(0);
  return out;
}

TEST(IoaProductInventoryTest, ReadsRegionsWithTheirTypesAndTexts) {
  // 0x15 sets bits 0, 2 and 4, which become the region's types; 0x100 sets bit 8, which must not
  // show up among them.
  Bytes_t bytes = Region(3, 320, 0x15 | 0x100, "FIRST", "SECOND", "third");
  Bytes_t second = Region(4, 1, 0x02, "0123456789ABCD", "", "");
  bytes.insert(bytes.end(), second.begin(), second.end());
  Bytes_t partial = Region(5, 1, 0, "", "", "x");
  // Without its last byte the third region lacks the NUL that ends its text, so only two regions
  // are read.
  bytes.insert(bytes.end(), partial.begin(), partial.end() - 1);
  ioa::ProductInventory_t inventory;
  inventory.AcceptFrame(FrameOf(247, bytes));
  ASSERT_EQ(inventory.Regions().size(), 2u);
  // The second fixed field is expected ahead of the first: the constructor takes the texts in
  // another order than the frame holds them.
  EXPECT_EQ(inventory.Regions()[0], ioa::RegionInfo_t(3, 320, {0, 2, 4}, L"SECOND", L"FIRST", L"third"));
  // The field's last byte is always taken as its end.
  EXPECT_EQ(inventory.Regions()[1].TextTwo(), L"0123456789AB");
}

TEST(IoaPacketTest, OneValuePacketsAreTheValueAlone) {
  ioa::Packet_t<10, unsigned short> command(151);
  EXPECT_EQ(command.ProduceFrame().Bytes(), (Bytes_t{151, 0}));
  ioa::Packet_t<91, unsigned int> ack;
  // The value takes the first four bytes, low byte first, and the fifth is ignored. Three bytes
  // are a bad frame, while a frame of another id ends the process.
  ack.AcceptFrame(FrameOf(91, {1, 2, 3, 4, 5}));
  EXPECT_EQ(ack.Value(), 0x04030201u);
  EXPECT_THROW(ack.AcceptFrame(FrameOf(91, {1, 2, 3})), iol::BadFrame_t);
  EXPECT_DEATH(ack.AcceptFrame(FrameOf(92, {1, 2, 3, 4})), "");
}

}  // namespace ioa_capabilitiestest
