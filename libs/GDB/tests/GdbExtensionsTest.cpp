// Extension sets of the geodata items: stored blocks, live records and their stream form.
#include <gtest/gtest.h>

#include <initializer_list>

#include "DOC_Info.h"
#include "GDB_AdventureMetadata.h"
#include "GDB_DocInfo.h"
#include "GDB_Extensions.h"
#include "GDB_RouteTrail.h"
#include "GDB_TrackMovieOffset.h"
#include "GdbTestStreams.h"

using gdbtest::Bytes;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Writer_t;

namespace gdbextensionstest {

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (Bytes const& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Text(char const* text) {
  Bytes b(text, text + std::char_traits<char>::length(text));
  b.push_back(0);
  return b;
}

// An 8-byte field holding a 32-bit value.
Bytes U64(uint32_t v) { return Concat({U32(v), U32(0)}); }

// A fixed header: "PvRc", header version 102, the given data version, application
// version 209, build user "u", date "d", time "t", name "N".
doc::Info_t FixedInfo(unsigned short dataVersion) {
  return doc::Info_t(gdb::gcGdbDocumentType, doc::ApplicationDataVersion_t(dataVersion),
                     doc::AppBuildInfo_t(209, L"u", L"d", L"t"), glo::Optional_t<doc::AppName_t>(L"N"), 102);
}

// The bytes of that header, written out by hand.
Bytes FixedHeader(unsigned char dataVersion) {
  return Bytes{0x50, 0x76, 0x52, 0x63,                    // "PvRc"
               0x66, 0x00,                                // header version 102
               0x02, 0x00, 0x00, 0x00, 0x44, dataVersion, 0x00,  // 'D' record
               0x08, 0x00, 0x00, 0x00, 0x41, 0xD1, 0x00,  // 'A' record: 209
               0x75, 0x00, 0x64, 0x00, 0x74, 0x00,        //   "u" "d" "t"
               0x4E, 0x00};                               // "N"
}

// One record of a section: GUID, index, block length, block.
Bytes Entry(char const* guid, uint32_t index, Bytes const& block) {
  return Concat({Text(guid), U64(index), U64(static_cast<uint32_t>(block.size())), block});
}

Bytes WriteSet(gdb::Extensions_t const& set, unsigned short dataVersion = 188) {
  Writer_t w(FixedInfo(dataVersion));
  set.Write(w.Out());
  return w.Data();
}

// Reads a section into the set; true when the input stayed good.
bool ReadSet(gdb::Extensions_t& set, Bytes const& bytes, unsigned short dataVersion = 188) {
  Reader_t r(bytes, FixedInfo(dataVersion));
  set.Read(r.In());
  return r.Good();
}

const char* const kUnknownGuid = "0D1E2F30-4152-6374-8596-A7B8C9DAEBFC";

// The route trail block "Main", road 7, product 9, at data version 188.
Bytes TrailBlock(char const* name = "Main", unsigned char version = 188) {
  return Concat({FixedHeader(version), Text(name), U32(7), U32(9)});
}

TEST(GdbExtensions, RegisteredRecordGoldenBytesAndRoundTrip) {
  gdb::Extensions_t set;
  set.AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Main", 7, 9), 0);
  const Bytes written = WriteSet(set);
  EXPECT_EQ(written, Concat({U32(1), Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock())}));

  gdb::Extensions_t read;
  ASSERT_TRUE(ReadSet(read, written));
  EXPECT_TRUE(read.ContainsExtension<gdb::RouteTrail_t>(0));
  EXPECT_FALSE(read.ContainsExtension<gdb::RouteTrail_t>(1));
  auto trail = read.GetExtension<gdb::RouteTrail_t>(0);
  ASSERT_TRUE(trail);
  EXPECT_TRUE(trail->equals(gdb::RouteTrail_t(L"Main", 7, 9)));
  // Live now: the same object again, and written the same way.
  EXPECT_EQ(read.GetExtension<gdb::RouteTrail_t>(0), trail);
  EXPECT_EQ(WriteSet(read), written);
}

TEST(GdbExtensions, UnknownBlockIsRewrittenByteForByte) {
  // A block of a type this build does not know, written at data version 150 with a
  // payload of its own; and a route trail from data version 160. Stored blocks are
  // written in key order ("0D1E..." before "6C34...").
  const Bytes unknown = Concat({FixedHeader(150), Bytes{0xDE, 0xAD, 0x00, 0xBE, 0xEF}});
  const Bytes section = Concat({U32(2), Entry(kUnknownGuid, 3, unknown),
                                Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock("Old", 160))});
  gdb::Extensions_t set;
  ASSERT_TRUE(ReadSet(set, section));
  EXPECT_EQ(WriteSet(set), section);
  // Written into a document of another version, the blocks keep their own headers.
  EXPECT_EQ(WriteSet(set, 170), section);
  // A stored route trail loads under its own data version; live, it is written first.
  auto trail = set.GetExtension<gdb::RouteTrail_t>(0);
  ASSERT_TRUE(trail);
  EXPECT_EQ(trail->Name(), L"Old");
  EXPECT_EQ(WriteSet(set), Concat({U32(2), Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock("Old", 188)),
                                   Entry(kUnknownGuid, 3, unknown)}));
}

TEST(GdbExtensions, LiveRecordsComeBeforeStoredBlocks) {
  const Bytes section = Concat({U32(1), Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock("Old"))});
  gdb::Extensions_t set;
  ASSERT_TRUE(ReadSet(set, section));
  set.AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"New", 7, 9), 0);
  EXPECT_EQ(set.GetExtension<gdb::RouteTrail_t>(0)->Name(), L"New");

  const Bytes written = WriteSet(set);
  EXPECT_EQ(written, Concat({U32(2), Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock("New")),
                             Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock("Old"))}));
  // Read back, the first block of the key wins and the second is gone.
  gdb::Extensions_t again;
  ASSERT_TRUE(ReadSet(again, written));
  EXPECT_EQ(again.GetExtension<gdb::RouteTrail_t>(0)->Name(), L"New");
  EXPECT_EQ(WriteSet(again), Concat({U32(1), Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock("New"))}));
}

TEST(GdbExtensions, OrderIsByGuidTextThenIndex) {
  gdb::Extensions_t set;
  // "6C..." sorts before "FD..."; index 0 before index 1.
  set.AddOrReplaceExtension(std::make_shared<gdb::AdventureMetadata_t>("a", L"", L"", L"", 1), 0);
  set.AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"B", 7, 9), 1);
  set.AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"A", 7, 9), 0);
  // A record that cannot store itself is not written.
  set.AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(2.5), 0);
  const Bytes adventure = Concat({FixedHeader(188), Text("a"), Text(""), Text(""), Text(""), U32(1)});
  EXPECT_EQ(WriteSet(set), Concat({U32(3), Entry(gdb::RouteTrail_t::Guid(), 0, TrailBlock("A")),
                                   Entry(gdb::RouteTrail_t::Guid(), 1, TrailBlock("B")),
                                   Entry(gdb::AdventureMetadata_t::Guid(), 0, adventure)}));
  // Stored blocks follow in the same key order, whatever the order they were read in.
  gdb::Extensions_t stored;
  const Bytes b1 = Concat({FixedHeader(188), Bytes{1}});
  const Bytes b2 = Concat({FixedHeader(188), Bytes{2}});
  ASSERT_TRUE(ReadSet(stored, Concat({U32(3), Entry("b", 0, b1), Entry("a", 5, b2), Entry("a", 2, b1)})));
  EXPECT_EQ(WriteSet(stored), Concat({U32(3), Entry("a", 2, b1), Entry("a", 5, b2), Entry("b", 0, b1)}));
}

TEST(GdbExtensions, EmptySetAndAdventurePayload) {
  EXPECT_EQ(WriteSet(gdb::Extensions_t()), U32(0));

  // The description comes before the title.
  Writer_t w(188);
  gdb::AdventureMetadata_t("id-1", L"Title", L"Descr\u00E9", L"Hike", 3).Write(w.Out());
  EXPECT_EQ(w.Data(), Concat({Text("id-1"), Bytes{'D', 'e', 's', 'c', 'r', 0xC3, 0xA9, 0x00}, Text("Title"),
                              Text("Hike"), U32(3)}));
  Reader_t r(w.Data(), 188);
  gdb::AdventureMetadata_t read;
  read.Read(r.In());
  EXPECT_TRUE(r.Good());
  EXPECT_EQ(read.AdventureId(), "id-1");
  EXPECT_EQ(read.Title(), L"Title");
  EXPECT_EQ(read.Description(), L"Descr\u00E9");
  EXPECT_EQ(read.AdventureType(), L"Hike");
  EXPECT_EQ(read.Difficulty(), 3u);
}

TEST(GdbExtensions, NonStorableTypeNeverTouchesStoredBlocks) {
  const Bytes block = Concat({FixedHeader(188), U32(0), U32(0)});
  const Bytes section = Concat({U32(1), Entry(gdb::TrackMovieOffset_t::Guid(), 0, block)});
  gdb::Extensions_t set;
  ASSERT_TRUE(ReadSet(set, section));
  EXPECT_TRUE(set.ContainsExtension<gdb::TrackMovieOffset_t>(0));
  EXPECT_FALSE(set.GetExtension<gdb::TrackMovieOffset_t>(0));
  EXPECT_TRUE(set.ContainsExtension<gdb::TrackMovieOffset_t>(0));
  EXPECT_EQ(WriteSet(set), section);
  // Live, it is found but never written.
  set.AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(-1.5), 0);
  ASSERT_TRUE(set.GetExtension<gdb::TrackMovieOffset_t>(0));
  EXPECT_EQ(set.GetExtension<gdb::TrackMovieOffset_t>(0)->StartOffsetSeconds(), -1.5);
  EXPECT_EQ(WriteSet(set), section);
}

TEST(GdbExtensions, CopyAndAssignment) {
  gdb::Extensions_t source;
  ASSERT_TRUE(ReadSet(source, Concat({U32(1), Entry(kUnknownGuid, 0, Concat({FixedHeader(188), Bytes{9}}))})));
  source.AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"S", 1, 2), 0);

  gdb::Extensions_t target;
  ASSERT_TRUE(ReadSet(target, Concat({U32(1), Entry("other", 4, Concat({FixedHeader(188), Bytes{8}}))})));
  target.AddOrReplaceExtension(std::make_shared<gdb::AdventureMetadata_t>("x", L"", L"", L"", 0), 0);
  target = source;
  EXPECT_FALSE(target.ContainsExtension<gdb::AdventureMetadata_t>(0));
  EXPECT_EQ(WriteSet(target), WriteSet(source));
  target = target;
  EXPECT_EQ(WriteSet(target), WriteSet(source));

  // Copies are deep: each holds its own record.
  gdb::Extensions_t copy(source);
  EXPECT_NE(copy.GetExtension<gdb::RouteTrail_t>(0), source.GetExtension<gdb::RouteTrail_t>(0));
  EXPECT_EQ(WriteSet(copy), WriteSet(source));
}

TEST(GdbExtensions, DamagedSectionLeavesNoStoredBlocks) {
  const Bytes good = Entry(kUnknownGuid, 0, Concat({FixedHeader(188), Bytes{1}}));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"second record cut short", Concat({U32(2), good, Bytes(good.begin(), good.end() - 1)})},
      {"count beyond the records", Concat({U32(5), good})},
      {"length beyond the data", Concat({U32(1), Text("G"), U64(0), U64(0xFFFFFFF0), Bytes{1, 2, 3}})},
      {"no count", Bytes{1, 0}},
  };
  for (Case const& c : cases) {
    gdb::Extensions_t set;
    ASSERT_TRUE(ReadSet(set, Concat({U32(1), Entry("kept-before", 0, Bytes{7})})));
    EXPECT_FALSE(ReadSet(set, c.bytes)) << c.what;
    EXPECT_EQ(WriteSet(set), U32(0)) << c.what;
  }
}

TEST(GdbExtensions, UnreadableBlockIsDropped) {
  struct Case {
    const char* what;
    Bytes block;
  };
  const Case cases[] = {
      {"payload cut short", Concat({FixedHeader(188), Text("Main"), U32(7)})},
      {"header with a wrong record type", Concat({Bytes{0x50, 0x76, 0x52, 0x63, 0x66, 0x00, 0x02, 0, 0, 0, 'X', 1, 0},
                                                  Text("Main"), U32(7), U32(9)})},
      {"header cut short", Bytes{0x50, 0x76, 0x52}},
      {"empty block", Bytes{}},
  };
  for (Case const& c : cases) {
    gdb::Extensions_t set;
    ASSERT_TRUE(ReadSet(set, Concat({U32(1), Entry(gdb::RouteTrail_t::Guid(), 0, c.block)}))) << c.what;
    EXPECT_TRUE(set.ContainsExtension<gdb::RouteTrail_t>(0)) << c.what;
    EXPECT_FALSE(set.GetExtension<gdb::RouteTrail_t>(0)) << c.what;
    EXPECT_FALSE(set.ContainsExtension<gdb::RouteTrail_t>(0)) << c.what;
    EXPECT_EQ(WriteSet(set), U32(0)) << c.what;
  }
}

TEST(GdbExtensions, RouteTrailNeedsVersion152) {
  Writer_t w(152);
  gdb::RouteTrail_t(L"x", 1, 2).Write(w.Out());
  EXPECT_EQ(w.Data(), Concat({Text("x"), U32(1), U32(2)}));
  EXPECT_DEATH(
      {
        Writer_t old(151);
        gdb::RouteTrail_t(L"x", 1, 2).Write(old.Out());
      },
      "");
  // A trail cut short leaves the record as it was.
  Reader_t r(Concat({Text("y"), U32(1)}), 188);
  gdb::RouteTrail_t t(L"x", 1, 2);
  t.Read(r.In());
  EXPECT_FALSE(r.Good());
  EXPECT_TRUE(t.equals(gdb::RouteTrail_t(L"x", 1, 2)));
}

}  // namespace gdbextensionstest
