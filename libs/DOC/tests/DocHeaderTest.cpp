#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_FsPath.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "DOC_Info.h"
#include "TLX_TestFolder.h"

namespace doc_docheadertest {

using Bytes = std::vector<unsigned char>;

uint32_t Type(char const (&four)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(four[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(four[3])) << 24;
}

doc::Info_t RecordFileInfo(unsigned short headerVersion = 102) {
  glo::Optional_t<doc::AppName_t> name;
  if (headerVersion > 100) name.Value(L"N");
  return doc::Info_t(Type("PvRc"), doc::ApplicationDataVersion_t(188), doc::AppBuildInfo_t(209, L"u", L"d", L"t"),
                     name, headerVersion);
}

// The 28-byte header of a "PvRc" document, header version 102, data version 188,
// application version 209, build user "u", date "d", time "t", name "N".
Bytes const kGolden = {
    0x50, 0x76, 0x52, 0x63,                          // "PvRc"
    0x66, 0x00,                                      // header version 102
    0x02, 0x00, 0x00, 0x00, 0x44, 0xBC, 0x00,        // 'D' record: 188
    0x08, 0x00, 0x00, 0x00, 0x41, 0xD1, 0x00,        // 'A' record: 209
    0x75, 0x00, 0x64, 0x00, 0x74, 0x00,              //   "u" "d" "t"
    0x4E, 0x00,                                      // "N"
};

class DocHeader : public tlx::test::TempFolderTest_t {
 protected:
  DocHeader() : TempFolderTest_t("doc_") {}
};

void ExpectRecordFileInfo(doc::Info_t const& info) {
  EXPECT_EQ(info.DocumentType(), Type("PvRc"));
  EXPECT_EQ(info.HeaderVersion().Value(), 102);
  EXPECT_EQ(info.DataVersion().Version().Value(), 188);
  EXPECT_EQ(info.BuildInfo(), doc::AppBuildInfo_t(209, L"u", L"d", L"t"));
  ASSERT_TRUE(info.AppName().IsKnown());
  EXPECT_EQ(info.AppName().Value(), L"N");
}

TEST_F(DocHeader, WrittenHeaderMatchesTheGoldenBytes) {
  bin::stringstream memory;
  { doc::Output_t out(RecordFileInfo(), memory); }
  EXPECT_EQ(memory.Buffer(), kGolden);

  std::wstring path = PathOf("track.rec");
  {
    doc::Output_t out(RecordFileInfo(), path);
    EXPECT_EQ(out.Folder(), base::file::WidePath(mFolder) + L"/");
    out.Stream() << 0x01020304u;  // the body follows directly
  }
  Bytes expected = kGolden;
  expected.insert(expected.end(), {0x04, 0x03, 0x02, 0x01});
  EXPECT_EQ(ReadFile("track.rec"), expected);
}

TEST_F(DocHeader, ReadingTheGoldenBytesGivesEveryField) {
  Bytes withBody = kGolden;
  withBody.push_back(0x2A);
  std::wstring path = MakeFile("g.rec", withBody);
  doc::Input_t in(path, true);
  ExpectRecordFileInfo(in.Info());
  EXPECT_TRUE(in.Flag());
  EXPECT_EQ(in.Folder(), base::file::WidePath(mFolder) + L"/");
  EXPECT_TRUE(in.Stream().good());
  EXPECT_EQ(in.Stream().get(), 0x2A);

  bin::stringstream memory(kGolden);
  doc::Input_t fromStream(memory, false);
  ExpectRecordFileInfo(fromStream.Info());
  EXPECT_FALSE(fromStream.Flag());
  EXPECT_TRUE(fromStream.Folder().empty());
  EXPECT_EQ(&fromStream.Stream(), &memory);

  // A nested input reads nothing and hands on what it was given.
  doc::Input_t nested(memory, fromStream.Info(), fromStream.Flag(), L"/x/");
  ExpectRecordFileInfo(nested.Info());
  EXPECT_EQ(nested.Folder(), L"/x/");
  EXPECT_EQ(memory.tellg(), kGolden.size());
}

TEST_F(DocHeader, HeaderVersion100HasNoName) {
  bin::stringstream memory;
  memory << RecordFileInfo(100);
  Bytes expected(kGolden.begin(), kGolden.end() - 2);
  expected[4] = 100;
  EXPECT_EQ(memory.Buffer(), expected);

  memory.encodingg(glo::Optional_t<unsigned int>());
  doc::Info_t info = RecordFileInfo();
  memory >> info;
  EXPECT_TRUE(memory.good());
  EXPECT_EQ(info.HeaderVersion().Value(), 100);
  EXPECT_FALSE(info.AppName().IsKnown());
  EXPECT_EQ(info.BuildInfo().Version().Value(), 209);
}

TEST_F(DocHeader, WrongRecordTypeNamesBothSides) {
  struct Case {
    std::size_t typeOffset;
    unsigned char type;
    std::wstring message;
  };
  Case const cases[] = {
      {17, 'B',
       L"Encountered an invalid record type. \nEncountered Type: B\nExpected Type: A\n"
       L"Did not read an Application Version Record from the Binary Stream."},
      {10, 'A',
       L"Encountered an invalid record type. \nEncountered Type: A\nExpected Type: D\n"
       L"Did not read an Application Data Version Record from the Binary Stream."},
  };
  for (Case const& c : cases) {
    Bytes damaged = kGolden;
    damaged[c.typeOffset] = c.type;
    bin::stringstream memory(damaged);
    try {
      doc::Input_t in(memory, false);
      ADD_FAILURE() << "no error for type " << c.type;
    } catch (doc::InvalidRecordTypeException_t const& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The same from a file: the error passes out of the owning input.
  Bytes damaged = kGolden;
  damaged[17] = 'B';
  EXPECT_THROW(doc::Input_t(MakeFile("bad.rec", damaged), false), doc::InvalidRecordTypeException_t);
}

TEST(DocExceptions, MessagesShowControlCharactersAndVersions) {
  struct Case {
    char received;
    std::wstring shown;
  };
  Case const cases[] = {{'\x07', L"Control Character hex value = 7"},
                        {static_cast<char>(0x80), L"Control Character hex value = ffffff80"},
                        {'\0', L"Control Character hex value = 0"},
                        {'\x7F', L"Control Character hex value = 7f"},
                        {' ', L" "},
                        {'~', L"~"}};
  for (Case const& c : cases) {
    doc::InvalidRecordTypeException_t e(__FILE__, 1, c.received, 'A', L"m");
    EXPECT_EQ(e.Message(), L"Encountered an invalid record type. \nEncountered Type: " + c.shown +
                               L"\nExpected Type: A\nm");
  }
  doc::InvalidVersionException_t v(__FILE__, 1, 188, 5, L"Reader says no.");
  EXPECT_EQ(v.Message(),
            L"Encountered an incompatible version.\nReceived Version: 1.88\nExpected Version: 0.05\nReader says no.");
}

TEST(DocVersion, StringHasTwoDecimals) {
  std::pair<unsigned short, std::wstring> const cases[] = {
      {188, L"1.88"}, {5, L"0.05"}, {102, L"1.02"}, {0, L"0.00"}, {100, L"1.00"}, {65535, L"655.35"}};
  for (auto const& [value, text] : cases) EXPECT_EQ(doc::Version_t(value).String(), text);
}

TEST_F(DocHeader, EmptyOrMissingFileLeavesTheDefaults) {
  for (std::wstring const& path : {MakeFile("empty.rec", {}), PathOf("missing.rec")}) {
    doc::Input_t in(path, false);
    EXPECT_EQ(in.Info().DocumentType(), 0u);
    EXPECT_EQ(in.Info().DataVersion().Version().Value(), 0);
    EXPECT_EQ(in.Info().HeaderVersion().Value(), 102);
    EXPECT_EQ(in.Info().BuildInfo(), doc::AppBuildInfo_t(0, L"", L"", L""));
    EXPECT_FALSE(in.Info().AppName().IsKnown());
    EXPECT_FALSE(in.Stream().good());
  }
}

// A damaged header from an outside file is a stream failure, never a crash or an
// assertion: every cut of the golden header, and records whose lengths lie.
TEST_F(DocHeader, DamagedHeadersFailTheStreamAndKeepTheTarget) {
  std::vector<Bytes> damaged;
  for (std::size_t n = 0; n < kGolden.size(); ++n) damaged.emplace_back(kGolden.begin(), kGolden.begin() + n);
  Bytes hugeLength = kGolden;
  hugeLength[6] = hugeLength[7] = hugeLength[8] = hugeLength[9] = 0xFF;  // 'D' record claims 4 GB
  damaged.push_back(hugeLength);
  Bytes emptyD = {0x50, 0x76, 0x52, 0x63, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44};  // 'D' with no payload
  damaged.push_back(emptyD);
  Bytes shortA = kGolden;
  shortA[13] = 0x01;  // 'A' record of 1 byte: no room for the version
  damaged.push_back(shortA);
  Bytes textsWithoutNul = kGolden;
  textsWithoutNul[13] = 0x03;  // version and one byte of text without its NUL
  damaged.push_back(textsWithoutNul);

  int n = 0;
  for (Bytes const& bytes : damaged) {
    SCOPED_TRACE(n);
    std::wstring path = MakeFile("d" + std::to_string(n++), bytes);
    doc::Input_t in(path, false);
    EXPECT_FALSE(in.Stream().good());
    EXPECT_EQ(in.Info().DocumentType(), 0u);
    EXPECT_FALSE(in.Info().AppName().IsKnown());

    bin::stringstream memory(bytes);
    doc::Info_t target(7, doc::ApplicationDataVersion_t(1), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                       99);
    memory >> target;
    EXPECT_FALSE(memory.good());
    EXPECT_EQ(target.DocumentType(), 7u);
    EXPECT_EQ(target.HeaderVersion().Value(), 99);
  }
}

TEST_F(DocHeader, UnknownOptionalMarker) {
  bin::stringstream memory;
  doc::Output_t out(RecordFileInfo(), memory);
  doc::Output_t nested(memory, out.Info(), L"/f/");
  EXPECT_EQ(memory.Buffer().size(), kGolden.size());  // the nested output wrote nothing
  EXPECT_EQ(nested.Folder(), L"/f/");
  doc::OutputUnknownOptional(nested);
  Bytes expected = kGolden;
  expected.push_back(0x00);
  EXPECT_EQ(memory.Buffer(), expected);
}

TEST(DocHeaderDeathTest, FailedAssertions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A header above version 100 without a name.
  EXPECT_DEATH(
      {
        bin::stringstream memory;
        memory << doc::Info_t(1, doc::ApplicationDataVersion_t(1), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(), 101);
      },
      "");
  // The unknown-optional marker before header version 102.
  EXPECT_DEATH(
      {
        bin::stringstream memory;
        doc::Output_t out(memory, RecordFileInfo(101), L"");
        doc::OutputUnknownOptional(out);
      },
      "");
}

}  // namespace doc_docheadertest
