// Document headers of the geodata model and the text values of its payloads.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BIN_StringStream.h"
#include "DOC_Exception.h"
#include "GDB_ContactInfo.h"
#include "GDB_DocInfo.h"
#include "GDB_Links.h"
#include "GDB_Name.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"
#include "GdbTestStreams.h"
#include "TLX_NamedPipe.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"
#include "TLX_TestPaths.h"

using gdbtest::Bytes;
using gdbtest::Reader_t;
using gdbtest::Written;

namespace gdbtexttest {

// The string tables of the tests are the source tree's resources (when the test runner
// did not say so already).
const bool kBundleSet = [] { return setenv("TLX_BUNDLE_PATH", (tlx::test::SourceDir() + "/resources").c_str(), 0) == 0; }();

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (Bytes const& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Ascii(char const* text) {
  Bytes b(text, text + std::char_traits<char>::length(text));
  b.push_back(0);
  return b;
}

// ---- Header infos ----

TEST(GdbDocInfo, VersionsTypeAndName) {
  struct Row {
    doc::Info_t const& info;
    unsigned short data;
    unsigned short header;
    bool hasName;
  };
  const Row rows[] = {{gdb::DocInfo(), 109, 102, true},
                      {gdb::DatabaseInfo(), 188, 102, true},
                      {gdb::PreviousInfo(), 108, 102, true},
                      {gdb::PvnInfo(), 105, 100, false}};
  for (Row const& r : rows) {
    EXPECT_EQ(r.info.DataVersion().Version().Value(), r.data);
    EXPECT_EQ(r.info.HeaderVersion().Value(), r.header);
    EXPECT_EQ(r.info.AppName().IsKnown(), r.hasName);
    EXPECT_EQ(r.info.DocumentType(), gdb::DocInfo().DocumentType());
    EXPECT_TRUE(r.info.BuildInfo() == gdb::DocInfo().BuildInfo());
  }
  // A written header starts with the letters of the type and the header version.
  bin::stringstream s;
  doc::Output_t out(gdb::PvnInfo(), s);
  ASSERT_GE(s.Buffer().size(), 6u);
  EXPECT_EQ(Bytes(s.Buffer().begin(), s.Buffer().begin() + 6), (Bytes{'P', 'v', 'R', 'c', 100, 0}));
  // The same object every time.
  EXPECT_EQ(&gdb::DatabaseInfo(), &gdb::DatabaseInfo());
}

TEST(GdbDocInfo, IsPvnOrGdbFile) {
  const tlx::test::TempFolder_t folder("gdb_docinfo_test");
  auto make = [&](char const* name, std::string const& content) { return folder.MakeTextFile(name, content); };
  bin::stringstream header;
  doc::Output_t out(gdb::DatabaseInfo(), header);
  EXPECT_TRUE(gdb::IsPvnOrGdbFile(make("full", header.str())));
  EXPECT_TRUE(gdb::IsPvnOrGdbFile(make("four", "PvRc")));
  EXPECT_FALSE(gdb::IsPvnOrGdbFile(make("three", "PvR")));
  EXPECT_FALSE(gdb::IsPvnOrGdbFile(make("other", "DifG....")));
  EXPECT_FALSE(gdb::IsPvnOrGdbFile(folder.PathOf("missing")));
  // A named pipe no one writes to, a device or a folder is no such file, and is told so at once.
  const std::string fifo = (folder.Path() / "pipe").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  tlx::test::WithinTimeOnPipe(fifo, [&] {
    EXPECT_FALSE(gdb::IsPvnOrGdbFile(folder.PathOf("pipe")));
    EXPECT_FALSE(gdb::IsPvnOrGdbFile(L"/dev/zero"));
    EXPECT_FALSE(gdb::IsPvnOrGdbFile(folder.PathOf("")));
  });
}

TEST(GdbDocInfo, ExternalVersionAndMessages) {
  EXPECT_EQ(gdb::ExternalGdbVersion(gdbtest::Info(107)), L"1");
  EXPECT_EQ(gdb::ExternalGdbVersion(gdb::PreviousInfo()), L"2");
  EXPECT_EQ(gdb::ExternalGdbVersion(gdb::DocInfo()), L"3");
  // Headers may come from files: refused with an error, never by ending the process.
  EXPECT_THROW(gdb::ExternalGdbVersion(gdb::DatabaseInfo()), doc::InvalidVersionException_t);
  const doc::Info_t other(0x47666944, doc::ApplicationDataVersion_t(109), gdb::DocInfo().BuildInfo(),
                          gdb::DocInfo().AppName(), 102);
  EXPECT_THROW(gdb::ExternalGdbVersion(other), doc::InvalidVersionException_t);

  EXPECT_NE(gdb::PreviousVersionMessage(), L"IDS_GDB_408");
  EXPECT_EQ(&gdb::PreviousVersionMessage(), &gdb::PreviousVersionMessage());
  const std::wstring future = gdb::FutureVersionMessage();
  EXPECT_NE(future.find(L"version 3"), std::wstring::npos) << std::string(future.begin(), future.end());
  EXPECT_EQ(future.find(L"{0}"), std::wstring::npos);
}

// ---- String_t and OptionalString_t ----

TEST(GdbString, EncodingSwitchesAtVersion109) {
  const gdb::String_t e(L"\u00E9");
  EXPECT_EQ(Written(e, 109), (Bytes{0xC3, 0xA9, 0x00}));
  EXPECT_EQ(Written(e, 188), (Bytes{0xC3, 0xA9, 0x00}));
  // Older documents: the older programs' code page (Windows Latin 1).
  EXPECT_EQ(Written(e, 108), (Bytes{0xE9, 0x00}));
  EXPECT_EQ(Written(gdb::String_t(L"\u20AC"), 105), (Bytes{0x80, 0x00}));
  // A character the old code page lacks is replaced, not dropped.
  EXPECT_EQ(Written(gdb::String_t(L"a\u4E2D"), 108), (Bytes{'a', '?', 0x00}));

  for (auto [bytes, version] : {std::pair{Bytes{0xC3, 0xA9, 0x00}, 109}, std::pair{Bytes{0xE9, 0x00}, 108}}) {
    Reader_t r(bytes, static_cast<unsigned short>(version));
    gdb::String_t s;
    s.Read(r.In());
    EXPECT_TRUE(r.Good());
    EXPECT_EQ(s.Str(), L"\u00E9") << version;
  }
}

TEST(GdbString, EncodingStaysOnTheStream) {
  gdbtest::Writer_t w(108);
  gdb::String_t(L"x").Write(w.Out());
  ASSERT_TRUE(w.Out().Stream().encodingp().IsKnown());
  EXPECT_EQ(w.Out().Stream().encodingp().Value(), win::gcEncodingWindowsLatin1);

  Reader_t r(Bytes{'a', 0}, 188);
  gdb::String_t s;
  s.Read(r.In());
  ASSERT_TRUE(r.In().Stream().encodingg().IsKnown());
  EXPECT_EQ(r.In().Stream().encodingg().Value(), win::Utf8Encoding());
}

TEST(GdbString, BadOrShortInput) {
  // Bytes that are not UTF-8 give an empty text.
  Reader_t bad(Bytes{0xE9, 0x00}, 109);
  gdb::String_t s(L"old");
  s.Read(bad.In());
  EXPECT_TRUE(bad.Good());
  EXPECT_EQ(s.Str(), L"");
  // A text without its NUL leaves the target unchanged and the stream failed.
  Reader_t cut(Bytes{'a', 'b'}, 188);
  gdb::String_t t(L"old");
  t.Read(cut.In());
  EXPECT_FALSE(cut.Good());
  EXPECT_EQ(t.Str(), L"old");
}

TEST(GdbOptionalString, AbsentFormByHeaderVersion) {
  EXPECT_EQ(Written(gdb::OptionalString_t(), 188, 102), (Bytes{0x00}));
  EXPECT_EQ(Written(gdb::OptionalString_t(), 105, 100), (Bytes{0x00, 0x00}));
  EXPECT_EQ(Written(gdb::OptionalString_t(std::wstring(L"ab")), 188, 102), (Bytes{0x01, 'a', 'b', 0x00}));
  EXPECT_EQ(Written(gdb::OptionalString_t(std::wstring(L"ab")), 105, 100), (Bytes{0x01, 'a', 'b', 0x00}));
}

TEST(GdbOptionalString, ReadingAbsentKeepsTheText) {
  for (unsigned short header : {100, 102}) {
    Bytes bytes = header <= 101 ? Bytes{0x00, 0x00, 0x07} : Bytes{0x00, 0x07};
    Reader_t r(bytes, 188, header);
    gdb::OptionalString_t s(std::wstring(L"kept"));
    s.Read(r.In());
    ASSERT_TRUE(r.Good());
    ASSERT_TRUE(s.Str().IsKnown());
    EXPECT_EQ(s.Str().Value(), L"kept");
    // The placeholder was consumed: the next byte is the one after the field.
    unsigned char next = 0;
    r.In().Stream() >> next;
    EXPECT_EQ(next, 0x07) << header;
  }
  Reader_t present(Bytes{0x01, 'x', 0x00}, 188);
  gdb::OptionalString_t s;
  s.Read(present.In());
  ASSERT_TRUE(s.Str().IsKnown());
  EXPECT_EQ(s.Str().Value(), L"x");
  // A present text cut short leaves the target as it was.
  Reader_t cut(Bytes{0x01, 'x'}, 188);
  gdb::OptionalString_t t;
  t.Read(cut.In());
  EXPECT_FALSE(cut.Good());
  EXPECT_FALSE(t.Str().IsKnown());
}

// ---- Name_t ----

TEST(GdbName, TrimsAndBuildsAnUpperCaseKey) {
  const gdb::Name_t n(L"  Lake  shore\t");
  EXPECT_EQ(n.Str(), L"Lake  shore");
  EXPECT_EQ(n.Key(), L"LAKE  SHORE");
  EXPECT_TRUE(n.Equals(gdb::Name_t(L"lake  shore")));
  EXPECT_FALSE(n.Equals(gdb::Name_t(L"lake shore")));
  // Unicode white space at the ends goes too (no-break and ideographic space).
  EXPECT_EQ(gdb::Name_t(L"\u00A0\u3000Gipfel\u2003").Str(), L"Gipfel");

  gdb::Name_t m(L"x");
  m.Str(L" straße ");
  EXPECT_EQ(m.Str(), L"straße");
  // Full Unicode case mapping: sharp s becomes SS.
  EXPECT_EQ(m.Key(), L"STRASSE");
}

TEST(GdbName, OrderIsByKey) {
  const gdb::Name_t shorter(L"Trail head");
  const gdb::Name_t longer(L"Trail head north");
  EXPECT_TRUE(shorter.LessThan(longer));
  EXPECT_FALSE(longer.LessThan(shorter));
  const gdb::Name_t a(L"Camp"), b(L"cAMP");
  EXPECT_FALSE(a.LessThan(b));
  EXPECT_FALSE(b.LessThan(a));
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(gdb::Name_t(L"alpha").LessThan(gdb::Name_t(L"Beta")));
}

TEST(GdbName, KeyDoesNotDependOnTheLocale) {
  const gdb::Name_t before(L"istanbul ıi");
  // A Turkish locale would map i to dotted capital I; the key must not change with it.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  const bool turkish = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
  const gdb::Name_t after(L"istanbul ıi");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(before.Key(), L"ISTANBUL II");
  EXPECT_EQ(after.Key(), before.Key()) << "turkish locale available: " << turkish;
}

TEST(GdbName, StreamForm) {
  EXPECT_EQ(Written(gdb::Name_t(L" Caf\u00E9 "), 188), (Bytes{'C', 'a', 'f', 0xC3, 0xA9, 0x00}));
  // Reading builds the name anew from the stored text.
  Reader_t r(Bytes{' ', 'p', 'e', 'a', 'k', ' ', 0x00}, 188);
  gdb::Name_t n(L"old");
  n.Read(r.In());
  EXPECT_EQ(n.Str(), L"peak");
  EXPECT_EQ(n.Key(), L"PEAK");
  Reader_t cut(Bytes{'p', 'e'}, 188);
  gdb::Name_t m(L"old");
  m.Read(cut.In());
  EXPECT_EQ(m.Str(), L"old");
  EXPECT_EQ(m.Key(), L"OLD");
}

// ---- Links_t ----

TEST(GdbLinks, StreamFormByDataVersion) {
  const gdb::Links_t two({L"http://a", L"b.jpg"});
  EXPECT_EQ(Written(two, 105), Bytes{});
  EXPECT_EQ(Written(two, 107), Ascii("http://a"));
  EXPECT_EQ(Written(gdb::Links_t(), 107), (Bytes{0x00}));
  EXPECT_EQ(Written(gdb::Links_t(), 188), gdbtest::U32(0));
  EXPECT_EQ(Written(two, 109), Concat({gdbtest::U32(2), Ascii("http://a"), Ascii("b.jpg")}));

  struct Row {
    unsigned short version;
    std::vector<std::wstring> expected;
  };
  for (Row const& row : {Row{105, {}}, Row{107, {L"http://a"}}, Row{188, {L"http://a", L"b.jpg"}}}) {
    Reader_t r(Written(two, row.version), row.version);
    gdb::Links_t read({L"previous"});
    read.Read(r.In());
    EXPECT_TRUE(r.Good());
    EXPECT_EQ(read.Links(), row.expected) << row.version;
  }
  // An empty text at 106 to 108 reads as an empty list.
  Reader_t empty(Bytes{0x00}, 108);
  gdb::Links_t l({L"previous"});
  l.Read(empty.In());
  EXPECT_TRUE(l.Links().empty());
}

TEST(GdbLinks, DamagedListLeavesTargetUnchanged) {
  // A count far beyond the data: the read fails without trusting the count.
  Reader_t r(Concat({gdbtest::U32(0xFFFFFFFF), Ascii("a")}), 188);
  gdb::Links_t l({L"kept"});
  l.Read(r.In());
  EXPECT_FALSE(r.Good());
  EXPECT_EQ(l.Links(), std::vector<std::wstring>{L"kept"});
}

// ---- ContactInfo_t ----

TEST(GdbContactInfo, StreamFormAndOrder) {
  const gdb::ContactInfo_t plain(L"555", glo::Optional_t<std::wstring>());
  const gdb::ContactInfo_t work(L"555", std::wstring(L"work"));
  EXPECT_EQ(Written(plain, 188), (Bytes{'5', '5', '5', 0x00, 0x00}));
  EXPECT_EQ(Written(work, 109), Concat({Ascii("555"), Bytes{0x01}, Ascii("work")}));

  Reader_t r(Written(work, 188), 188);
  gdb::ContactInfo_t read;
  read.Read(r.In());
  EXPECT_TRUE(r.Good());
  EXPECT_TRUE(read.Equals(work));
  EXPECT_FALSE(read.Equals(plain));

  EXPECT_TRUE(plain.LessThan(work));
  EXPECT_FALSE(work.LessThan(plain));
  EXPECT_TRUE(gdb::ContactInfo_t(L"55", std::wstring(L"z")).LessThan(plain));
  EXPECT_FALSE(plain.LessThan(plain));
}

TEST(GdbContactInfo, OlderDocumentsHaveNone) {
  Reader_t r(Bytes{'5', 0x00, 0x00}, 108);
  gdb::ContactInfo_t c;
  EXPECT_THROW(c.Read(r.In()), doc::InvalidVersionException_t);
  // Writing one into such a document is the program's own error.
  EXPECT_DEATH(Written(gdb::ContactInfo_t(L"1", glo::Optional_t<std::wstring>()), 108), "");
  // A damaged value leaves the target as it was.
  Reader_t cut(Bytes{'5', 0x00, 0x01, 'w'}, 188);
  gdb::ContactInfo_t kept(L"9", glo::Optional_t<std::wstring>());
  kept.Read(cut.In());
  EXPECT_FALSE(cut.Good());
  EXPECT_EQ(kept.Number(), L"9");
}

// ---- The version gate helper ----

TEST(GdbVersioned, FieldsAndOptionalsFollowTheGates) {
  gdbtest::Writer_t w(150, 100);
  EXPECT_TRUE(gdb::WriteField(w.Out(), gdb::Since(144), uint16_t{0x0102}));
  EXPECT_FALSE(gdb::WriteField(w.Out(), gdb::Since(151), uint16_t{0x0304}));
  EXPECT_FALSE(gdb::WriteField(w.Out(), gdb::Until(143), uint16_t{0x0506}));
  EXPECT_TRUE(gdb::WriteField(w.Out(), gdb::Between(144, 150), gdb::String_t(L"s")));
  gdb::WriteOptional(w.Out(), glo::Optional_t<double>());
  gdb::WriteOptional(w.Out(), glo::Optional_t<uint8_t>(uint8_t{7}));
  const Bytes expected = Concat({Bytes{0x02, 0x01}, Ascii("s"), Bytes{0x00, 0, 0, 0, 0, 0, 0, 0, 0}, Bytes{0x01, 7}});
  EXPECT_EQ(w.Data(), expected);

  Reader_t r(expected, 150, 100);
  uint16_t a = 0, b = 99;
  gdb::String_t s;
  glo::Optional_t<double> d(1.5);
  glo::Optional_t<uint8_t> e;
  gdb::ReadField(r.In(), gdb::Since(144), a);
  gdb::ReadField(r.In(), gdb::Since(151), b);
  gdb::ReadField(r.In(), gdb::Between(144, 150), s);
  gdb::ReadOptional(r.In(), d);
  gdb::ReadOptional(r.In(), e);
  EXPECT_TRUE(r.Good());
  EXPECT_EQ(a, 0x0102);
  EXPECT_EQ(b, 99);
  EXPECT_EQ(s.Str(), L"s");
  EXPECT_EQ(d.Value(), 1.5);  // absent: left as it was
  EXPECT_EQ(e.Value(), 7);
  int target = 1;
  Reader_t empty(Bytes{}, 188);
  EXPECT_TRUE(gdb::CommitIfGood(empty.In(), target, 2));
  EXPECT_EQ(target, 2);
  empty.In().Stream() >> a;
  EXPECT_FALSE(gdb::CommitIfGood(empty.In(), target, 3));
  EXPECT_EQ(target, 2);
}

}  // namespace gdbtexttest
