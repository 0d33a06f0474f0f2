#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "ERR_TestSupport.h"

namespace {

// The bytes run through a to z and start over, so the size alone fixes the content: byte 26 is "a"
// again. The stream closes on return, so the file is complete before a record reads it.
std::string FileOf(const tlx::test::TempFolder_t& folder, const std::string& name, size_t size) {
  const std::string path = folder.Path().string() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i) out.put(static_cast<char>('a' + i % 26));
  return path;
}

std::wstring W(const std::string& text) { return base::string::FromUtf8(text); }

// The text between <Binary> and </Binary>.
std::string BinaryText(const std::string& xml) {
  // 8 is the length of "<Binary>". The document must hold that element, and only the first one is
  // read.
  const size_t start = xml.find("<Binary>") + 8;
  return xml.substr(start, xml.find("</Binary>") - start);
}

}  // namespace

TEST(ErrClientError, TheDocumentIsValidInOrderAndReadsBackEqual) {
  tlx::test::TempFolder_t folder("errtest.");
  const std::string attached = FileOf(folder, "Log Ä.txt", 58);
  // The text needs XML escaping, the file name is not ASCII, and the sub id holds the single byte
  // E9, which is no valid UTF-8 before "I" but must come out as "é".
  err::ClientError_t record = errtest::Record(L"Something & <odd> failed", {{L"The log", W(attached)}}, "Sub\xE9Id");
  record.UserEmail(std::wstring(L"user@example.invalid"));
  record.UserDescription(std::wstring(L"It broke\nwhile saving"));
  const std::string xml = record.Xml();

  EXPECT_TRUE(errtest::XmllintValid(xml)) << xml;
  // Searching backwards from position 0 can match only there, so this is a test for the beginning
  // of the text.
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("<ErrorReport xmlns=\"http://www.talvex.com/xmlschemas/ApplicationErrors/v1\">"),
            std::string::npos);
  EXPECT_NE(xml.find("<BinaryFile xmlns=\"http://www.talvex.com/xmlschemas/BinaryFile/v1\">"), std::string::npos);
  EXPECT_EQ(xml.find("schemaLocation"), std::string::npos);
  // Every element in its place.
  const char* order[] = {"<Exception>",   "<SubId>SubéId</SubId>",  "<SourceCodeLocation>",
                         "<SourceFileName>PARSER.CPP</SourceFileName>", "<SourceFileLine>42</SourceFileLine>",
                         "<Extra>Something &amp; &lt;odd&gt; failed", "<BinaryFile", "<File>", "<Binary>",
                         "<FileName>Log Ä.txt</FileName>", "<Description>The log</Description>", "<Application>",
                         "<Name>Clipwright</Name>", "<Build>", "<VersionMajor>1</VersionMajor>",
                         "<BuildMinor>7</BuildMinor>", "<Type>Beta</Type>", "<Time>Jan 14 2015, 15:42:04</Time>",
                         "<Builder>builder</Builder>", "<LanguageID>", "<PartNumber>006-A1234-00</PartNumber>",
                         "<Computer>", "<OperatingSystem>", "<Processor>", "<RamSize>", "</Computer>\n    <Time>",
                         "<UserEmail>user@example.invalid</UserEmail>", "<UserDescription>It broke"};
  // Each search starts where the last piece was found, so a piece that exists but stands too early
  // fails. The piece "</Computer>\n    <Time>" tells the record's time from the build's <Time>
  // further up.
  size_t at = 0;
  for (const char* piece : order) {
    const size_t found = xml.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << xml;
    at = found;
  }
  // Only the form of the time is checked: UTC in whole seconds, with a closing Z.
  EXPECT_TRUE(std::regex_search(xml, std::regex("</Computer>\\s*<Time>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</Time>")));

  const xml::WildcardPtr_t root = errtest::Read(xml);
  // A failed ASSERT leaves the test, so the lines below can rely on a document that was read.
  ASSERT_TRUE(root.Get() != nullptr);
  const ae1::ErrorReport_t& report = root.Make<ae1::ErrorReport_t>();
  ASSERT_EQ(report.errors.size(), 1u);
  // Equal value by value: the indented writer adds white space after the Extra text, and
  // token values (the processor text) read back with their blanks collapsed.
  const err::ClientError_t read(report.errors[0]);
  const ae1::Error_t& a = record.Get();
  const ae1::Error_t& b = read.Get();
  EXPECT_EQ(b.exception.subId.Value().Value(), L"SubéId");
  EXPECT_EQ(read.Filename(), record.Filename());
  EXPECT_EQ(read.Linenumber(), record.Linenumber());
  EXPECT_EQ(read.Application(), record.Application());
  EXPECT_EQ(read.BuildType(), record.BuildType());
  EXPECT_EQ(read.LanguageID(), record.LanguageID());
  EXPECT_EQ(read.UserDescription(), record.UserDescription());
  EXPECT_EQ(b.application.build.time.Value(), a.application.build.time.Value());
  EXPECT_EQ(b.time.Value().StrUtc(), a.time.Value().StrUtc());
  EXPECT_EQ(b.computer.ramSize.Value(), a.computer.ramSize.Value());
  ASSERT_TRUE(b.exception.extra.IsKnown());
  const ae1::Extra_t& extra = b.exception.extra.Value();
  ASSERT_FALSE(extra.texts.empty());
  // The expected text is 24 characters long; the cut leaves out the white space that the writer
  // adds after it.
  EXPECT_EQ(extra.texts[0].substr(0, 24), L"Something & <odd> failed");
  ASSERT_EQ(extra.elements.Elements().size(), 1u);
  const bf1::BinaryFile_t& files = extra.elements.Elements()[0].Make<bf1::BinaryFile_t>();
  ASSERT_EQ(files.files.size(), 1u);
  const bf1::File_t& original = a.exception.extra.Value().elements.Elements()[0].Make<bf1::BinaryFile_t>().files[0];
  EXPECT_EQ(files.files[0].binary.Value(), original.binary.Value());
  // The fixed size keeps the comparison above from passing on two empty attachments.
  EXPECT_EQ(files.files[0].binary.Value().size(), 58u);
  EXPECT_EQ(files.files[0].fileName.Value().Value(), L"Log Ä.txt");
  EXPECT_EQ(files.files[0].description.Value().Value(), L"The log");
  EXPECT_EQ(read.UserEmail(), record.UserEmail());
  EXPECT_EQ(read.PartNumber(), L"006-A1234-00");
  EXPECT_EQ(read.AppVersion(), base::system::Version_t(1, 4, 2, 7));
}

TEST(ErrClientError, ExtraIsMadeOnlyFromTextOrFiles) {
  tlx::test::TempFolder_t folder("errtest.");
  const std::wstring missing = W(folder.Path().string() + "/missing.log");
  const std::wstring aFolder = W(folder.Path().string());
  EXPECT_EQ(errtest::Record(L"", {}).Xml().find("<Extra"), std::string::npos);
  // A listed file that is missing, or is a folder, does not stop the record: Extra is still made,
  // with a BinaryFile element that has no File in it, and the document stays valid.
  for (const err::Files_t& files : {err::Files_t{{L"gone", missing}}, err::Files_t{{L"a folder", aFolder}}}) {
    const std::string xml = errtest::Record(L"", files).Xml();
    EXPECT_TRUE(std::regex_search(xml, std::regex("<Extra>\\s*<BinaryFile xmlns=\"[^\"]+\"\\s*/>\\s*</Extra>"))) << xml;
    EXPECT_TRUE(errtest::XmllintValid(xml));
  }
  const std::string textOnly = errtest::Record(L"only text", {}).Xml();
  EXPECT_NE(textOnly.find("<Extra>only text</Extra>"), std::string::npos);
  // An empty description is still written.
  const std::string path = FileOf(folder, "a.bin", 3);
  const std::string emptyDescription = errtest::Record(L"", {{L"", W(path)}}).Xml();
  EXPECT_NE(emptyDescription.find("<Description></Description>"), std::string::npos) << emptyDescription;
}

TEST(ErrClientError, SubIdAndUserFieldsAppearOnlyWhenSet) {
  // The searches leave out the closing ">", so an empty or self-closed element would be found as
  // well.
  const std::string without = errtest::Record(L"t", {}).Xml();
  EXPECT_EQ(without.find("<SubId"), std::string::npos);
  EXPECT_EQ(without.find("<UserEmail"), std::string::npos);
  EXPECT_EQ(without.find("<UserDescription"), std::string::npos);

  err::ClientError_t record = errtest::Record(L"t", {}, "E42");
  const std::string with = record.Xml();
  ASSERT_NE(with.find("<SubId>E42</SubId>"), std::string::npos);
  EXPECT_LT(with.find("<SubId>"), with.find("<SourceCodeLocation>"));

  record.UserEmail(std::wstring(L"a@b.invalid"));
  record.UserDescription(std::wstring(L"desc"));
  EXPECT_NE(record.Xml().find("<UserEmail>"), std::string::npos);
  EXPECT_EQ(record.UserDescription(), std::optional<std::wstring>(L"desc"));
  record.UserEmail(std::nullopt);
  record.UserDescription(std::nullopt);
  // Clearing both fields must give back the earlier text exactly, which also means that Xml() does
  // not renew the record's time.
  EXPECT_EQ(record.Xml(), with);
  EXPECT_FALSE(record.UserEmail().has_value());
}

TEST(ErrClientError, AttachmentsAreBase64WithALineBreakAfterEvery76Characters) {
  tlx::test::TempFolder_t folder("errtest.");
  struct Case_t {
    size_t size;
    size_t length;
    bool breakAt76;
    const char* ending;
  };
  // Base64 turns 3 bytes into 4 characters. 30 bytes give 40, with no break. 57 bytes give exactly
  // 76, and the break follows even though nothing comes after it: 78. 58 bytes add one more group
  // of 4 for the last byte, padded with "==": 78 + 4 = 82.
  for (const Case_t& c : {Case_t{30, 40, false, ""}, Case_t{57, 78, true, "\r\n"}, Case_t{58, 82, true, "=="}}) {
    const std::string path = FileOf(folder, "f" + std::to_string(c.size), c.size);
    // The writer escapes the carriage return as a character reference.
    std::string binary = BinaryText(errtest::Record(L"", {{L"d", W(path)}}).Xml());
    binary = std::regex_replace(binary, std::regex("&#xD;"), "\r");
    EXPECT_EQ(binary.size(), c.length) << c.size << ": " << binary;
    // Without a break find returns npos, which is not 76, so the 30-byte case compares false with
    // false.
    EXPECT_EQ(binary.find("\r\n") == 76, c.breakAt76) << c.size;
    // For the empty ending of the 30-byte case this compares two empty strings and holds for any
    // text.
    EXPECT_EQ(binary.substr(binary.size() - std::string(c.ending).size()), c.ending) << c.size;
    if (c.size == 58) {
      EXPECT_EQ(binary.size() - 78, 4u);
    }
  }
}

TEST(ErrClientError, SourceFileNamesAreTheUpperCasedLastComponent) {
  // A name without an extension is kept, a path ending in a slash gives an empty name, and
  // upper-casing reaches beyond ASCII, as "Äpfel.c" shows.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"x/y/Parser.cpp", L"PARSER.CPP"}, {"Parser.cpp", L"PARSER.CPP"}, {"/src/Makefile", L"MAKEFILE"},
      {"x/y/", L""},                     {"dir/Äpfel.c", L"ÄPFEL.C"}};
  for (const auto& [path, name] : cases) EXPECT_EQ(err::Filename(path), name) << path;
  EXPECT_EQ(errtest::Record(L"", {}).Filename(), L"PARSER.CPP");
}

TEST(ErrClientError, RefusedPartNumbersAndBuildTypes) {
  // Refused in turn: a lower-case letter, a first group of four, a middle group of four, a last
  // group of one, the empty text, and a number without hyphens.
  for (const wchar_t* part : {L"006-a1234-00", L"0060-A1234-00", L"006-A123-00", L"006-A1234-0", L"", L"006A123400"}) {
    EXPECT_THROW(errtest::Record(L"", {}, "", L"Beta", part), base::except::OutOfRange_t) << part;
  }
  EXPECT_THROW(errtest::Record(L"", {}, "", L"Gamma"), base::except::OutOfRange_t);
  // Accepted groups have 3, 5 and 2 characters, and letters and digits may stand in the first
  // group as well as in the others.
  EXPECT_NO_THROW(errtest::Record(L"", {}, "", L"Release", L"ABC-12345-Z9"));
}

TEST(ErrClientError, VersionsAndAccessors) {
  const err::ClientError_t release = errtest::Record(L"", {}, "", L"Release");
  // A release shows three numbers of the version; the Beta record below shows all four and its
  // build type.
  EXPECT_EQ(release.FormattedVersion(), L"1.4.2");
  EXPECT_EQ(errtest::Record(L"", {}).FormattedVersion(), L"1.4.2.7 Beta");
  EXPECT_EQ(release.BuildType(), L"Release");
  EXPECT_EQ(release.Application(), std::optional<std::wstring>(L"Clipwright"));
  EXPECT_EQ(release.Linenumber(), 42);
  EXPECT_EQ(release.LanguageID(), 1033);

  const err::ClientError_t copy(release);
  // Equal text includes the time, so a copy keeps the time of its source and does not take a new
  // one.
  EXPECT_EQ(copy.Xml(), release.Xml());
  // This constructor takes the source name as it stands, without upper-casing it, and has no line
  // to give, so the line reads 0.
  const err::ClientError_t bySource(L"crash.Source", L"text", {});
  EXPECT_EQ(bySource.Filename(), L"crash.Source");
  EXPECT_EQ(bySource.Linenumber(), 0);
}

TEST(ErrClientError, AnEmptyRecordWritesNothing) {
  const err::ClientError_t empty;
  // Writing and displaying accept a record without content and give empty text, while the
  // accessors in the next test assert on it.
  EXPECT_EQ(empty.Xml(), "");
  EXPECT_EQ(empty.UserDisplayText(), L"");
}

TEST(ErrClientErrorDeathTest, TheAccessorsOfAnEmptyRecordAssert) {
  // This style runs the test program anew for each expected death instead of only forking, which
  // is more dependable when other threads exist. The empty patterns below accept whatever the
  // dying process prints.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  err::ClientError_t empty;
  EXPECT_DEATH(empty.Get(), "");
  EXPECT_DEATH(empty.Filename(), "");
  EXPECT_DEATH(empty.FormattedVersion(), "");
  EXPECT_DEATH(empty.UserEmail(std::wstring(L"x")), "");
  EXPECT_DEATH(empty.AppVersion(), "");
}

TEST(ErrClientError, TheDisplayTextListsItsLinesInOrder) {
  const char* saved = std::getenv("TZ");
  // setenv may invalidate the pointer from getenv, so the value is copied first; afterwards the
  // pointer serves only to tell whether TZ was set.
  const std::string savedZone = saved != nullptr ? saved : "";
  // The sign in a POSIX zone is reversed: -5:30 lies 5 hours 30 minutes east of UTC, which the
  // display text shows as "UTC5.5". A half-hour zone also proves that the fraction is not lost.
  setenv("TZ", "<+0530>-5:30", 1);
  tzset();
  tlx::test::TempFolder_t folder("errtest.");
  const std::string path = FileOf(folder, "a.log", 5);
  const err::ClientError_t internal =
      errtest::Record(L"extra words", {{L"the log", W(path)}}, "", L"Internal");
  const std::wstring text = internal.UserDisplayText();
  // The dot does not match a line break, so each ".+" stays within its own line, and regex_match
  // below requires the pattern to cover the whole text.
  const std::wregex shape(
      L"\nApp: Clipwright\nAt: .+ \\(UTC5\\.5\\)\nOS: .+\nProcessor: .+, RAM: \\d+\n"
      L"PARSER\\.CPP-42-1\\.4\\.2\nJan 14 2015, 15:42:04\\(builder\\)\nextra words\nAttached File: the log");
  EXPECT_TRUE(std::regex_match(text, shape)) << base::string::ToUtf8(text);
  const std::wstring release = errtest::Record(L"", {}, "", L"Release").UserDisplayText();
  EXPECT_NE(release.find(L"PARSER.CPP-42-1.4.2.7"), std::wstring::npos);
  EXPECT_EQ(release.find(L"Jan 14"), std::wstring::npos);
  EXPECT_EQ(release.back(), L'7');
  // An empty TZ is not the same as none, so a variable that was not set is removed again. The
  // checks above are EXPECTs, so a mismatch still gets here and later tests keep their zone.
  if (saved != nullptr) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
