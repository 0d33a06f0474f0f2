// The keys' forms read from and written to plain bytes (Decode, Encode) against their
// stream forms (Read, Write): for every input and every cut of it, Decode accepts exactly
// what Read accepts, takes as many bytes and gives the same key; what it refuses leaves the
// key and the bytes as they were. Encode appends the bytes Write writes.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "DOC_Exception.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GdbTestStreams.h"

namespace gdbkeybytestest {

using gdb::Name_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;

// Every field a key keeps, the name's text and key included.
auto Fields(gdb::WaypointId_t const& k) {
  return std::make_tuple(k.NameRef().Str(), k.NameRef().Key(), static_cast<int>(k.Type().Type()), k.Flag());
}
auto Fields(gdb::RouteId_t const& k) {
  return std::make_tuple(k.NameRef().Str(), k.NameRef().Key(), k.AutoNamed(), k.ReadOnly());
}
auto Fields(gdb::TrackId_t const& k) {
  return std::make_tuple(k.NameRef().Str(), k.NameRef().Key(), static_cast<int>(k.Type().Type()), k.Flag());
}
auto Fields(gdb::KmlOverlayDataId_t const& k) { return std::make_tuple(k.NameRef().Str(), k.NameRef().Key()); }
auto Fields(gdb::JnxOverlayDataId_t const& k) { return std::make_tuple(k.NameRef().Str(), k.NameRef().Key()); }

// Reads the bytes both ways from a key equal to `seed`, and compares.
template <class Key>
void ExpectSameAsRead(Key const& seed, Bytes const& bytes, unsigned short version) {
  SCOPED_TRACE(::testing::Message() << "version " << version << ", " << bytes.size() << " bytes");
  Reader_t reader(bytes, version);
  Key read = seed;
  read.Read(reader.In());
  Key decoded = seed;
  std::span<unsigned char const> rest(bytes);
  bool const ok = decoded.Decode(rest, version);
  ASSERT_EQ(ok, reader.Good());
  if (ok) {
    EXPECT_EQ(bytes.size() - rest.size(), reader.Stream().tellg());
    EXPECT_EQ(Fields(decoded), Fields(read));
  } else {
    EXPECT_EQ(rest.size(), bytes.size());
    EXPECT_EQ(Fields(decoded), Fields(seed));
  }
}

// Every cut of the bytes, the whole, and the whole with bytes after it.
template <class Key>
void ExpectSameAsReadForEveryCut(Key const& seed, Bytes const& bytes, unsigned short version) {
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    ExpectSameAsRead(seed, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)), version);
  }
  ExpectSameAsRead(seed, Cat({bytes, Bytes{0x07, 0x00, 0x41}}), version);
}

Bytes Text(std::string const& bytes) {
  Bytes out(bytes.begin(), bytes.end());
  out.push_back(0);
  return out;
}

// Names as stored: plain, with white space and small letters, non-ASCII UTF-8, bytes that
// are no UTF-8 (read as an empty text), and empty.
std::vector<Bytes> const& Names() {
  static std::vector<Bytes> const names = {Text("Morning Ride"), Text("  wp 12\t"), Text("Caf\xC3\xA9 \xC3\xBC"),
                                           Text("bad \xC3\x28"), Text("")};
  return names;
}

TEST(GdbKeyBytes, WaypointKeyDecodesAsItReads) {
  gdb::WaypointId_t const seed(Name_t(L"Kept"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(3)), true);
  for (Bytes const& name : Names()) {
    for (std::uint32_t type : {0u, 17u, 20u, 21u, 0xFFFFFFFFu}) ExpectSameAsReadForEveryCut(seed, Cat({name, U32(type)}), 188);
  }
  // Below data version 144 both refuse the form with the same error.
  Bytes const old = Cat({Text("Old"), U32(0)});
  Reader_t reader(old, 143);
  gdb::WaypointId_t read;
  EXPECT_THROW(read.Read(reader.In()), doc::InvalidVersionException_t);
  std::span<unsigned char const> rest(old);
  EXPECT_THROW(read.Decode(rest, 143), doc::InvalidVersionException_t);
}

TEST(GdbKeyBytes, RouteTrackAndOverlayKeysDecodeAsTheyRead) {
  gdb::RouteId_t const route(Name_t(L"Kept"), true, true);
  gdb::TrackId_t track(Name_t(L"Kept"), gdb::TrackType_t::Type_t(1));
  track.Flag(true);
  gdb::KmlOverlayDataId_t const kml(Name_t(L"Kept"));
  gdb::JnxOverlayDataId_t const jnx(Name_t(L"Kept"));
  for (Bytes const& name : Names()) {
    for (unsigned char flag : {0, 1, 7}) ExpectSameAsReadForEveryCut(route, Cat({name, Bytes{flag}}), 188);
    for (std::uint32_t type : {0u, 1u, 2u}) ExpectSameAsReadForEveryCut(track, Cat({name, U32(type)}), 188);
    // Before 165 a track key is its name alone.
    ExpectSameAsReadForEveryCut(track, name, 164);
    ExpectSameAsReadForEveryCut(kml, name, 188);
    ExpectSameAsReadForEveryCut(jnx, name, 188);
  }
  // Before 109 texts are Windows Latin 1.
  ExpectSameAsReadForEveryCut(route, Cat({Text("Caf\xE9"), Bytes{1}}), 108);
  ExpectSameAsReadForEveryCut(kml, Text("\xC4rger"), 108);
}

TEST(GdbKeyBytes, EncodeAppendsWhatWriteWrites) {
  auto expectSame = [](auto const& key, unsigned short version) {
    SCOPED_TRACE(::testing::Message() << "version " << version);
    Bytes encoded{0xAA};
    key.Encode(encoded, version);
    EXPECT_EQ(encoded, Cat({Bytes{0xAA}, Written(key, version)}));
  };
  for (wchar_t const* name : {L"Morning Ride", L"  caf\u00E9 \u00FC ", L"\u65E5\u672C", L""}) {
    for (int type : {0, 14, 17, 20}) {
      for (unsigned short version : {144, 154, 155, 188}) {
        expectSame(gdb::WaypointId_t(Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type))), version);
      }
    }
    for (unsigned short version : {100, 108, 109, 164, 165, 188}) {
      expectSame(gdb::RouteId_t(Name_t(name), true), version);
      expectSame(gdb::RouteId_t(Name_t(name), false), version);
      expectSame(gdb::TrackId_t(Name_t(name), gdb::TrackType_t::Type_t(1)), version);
      expectSame(gdb::KmlOverlayDataId_t(Name_t(name)), version);
      expectSame(gdb::JnxOverlayDataId_t(Name_t(name)), version);
    }
  }
}

// Names whose texts hold a NUL (the bytes end at the first), letters on either side of
// 7-bit, and long texts: each key's Encode appends what its Write writes.
TEST(GdbKeyBytes, EncodeOfUnusualNamesAppendsWhatWriteWrites) {
  std::wstring const longText(300, L'n');
  std::vector<std::wstring> const names = {std::wstring(L"ab\0cd", 5),
                                           std::wstring(L"ab\0\u00E9", 4),
                                           std::wstring(L"\u00E9\0x", 3),
                                           L"\x7F",
                                           L"\x80",
                                           longText,
                                           longText + L"\u00FC",
                                           L"\u00FC" + longText};
  for (std::wstring const& text : names) {
    SCOPED_TRACE(::testing::Message() << "name of " << text.size() << " characters");
    for (unsigned short version : {108, 109, 188}) {
      SCOPED_TRACE(::testing::Message() << "version " << version);
      auto expectSame = [version](auto const& key) {
        Bytes encoded{0xAA, 0xBB};
        key.Encode(encoded, version);
        EXPECT_EQ(encoded, Cat({Bytes{0xAA, 0xBB}, Written(key, version)}));
      };
      expectSame(gdb::RouteId_t(Name_t(text), true));
      expectSame(gdb::TrackId_t(Name_t(text), gdb::TrackType_t::Type_t(1)));
      expectSame(gdb::KmlOverlayDataId_t(Name_t(text)));
      expectSame(gdb::JnxOverlayDataId_t(Name_t(text)));
      if (version >= 144) expectSame(gdb::WaypointId_t(Name_t(text), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(5))));
    }
  }
}

}  // namespace gdbkeybytestest
