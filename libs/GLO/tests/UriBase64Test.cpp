#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GLO_Base64.h"
#include "GLO_Uri.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace uri_base64_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- Helpers: a private folder, files and the command-line oracles ----

class Folder_t : public tlx::test::TempFolder_t {
 public:
  Folder_t() : TempFolder_t("glo-uri.") {}
  std::string File(const std::string& name) const { return mFolder.string() + "/" + name; }
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs a program with its arguments; returns its exit status, its output and errors in
// *output.
int RunCommand(const std::vector<std::string>& command, std::string* output = nullptr) {
  std::string text;
  tlx::test::SpawnOptions_t options;
  options.output = &text;
  options.mergeErrors = true;
  const int status = tlx::test::Spawn(command, options);
  if (output) *output = text;
  return status;
}

std::string OraclePath() { return tlx::test::SourceDir() + "/libs/GLO/tests/uri_oracle.py"; }

// Runs the Python reference on the texts (one per line, none holding a line feed).
std::vector<std::wstring> PythonOracle(const std::string& mode, const std::vector<std::wstring>& texts) {
  Folder_t folder;
  std::string input;
  for (const auto& t : texts) input += base::string::ToUtf8(t) + "\n";
  WriteFile(folder.File("in"), input);
  std::string output;
  const int status =
      RunCommand({"python3", OraclePath(), mode, folder.File("in"), folder.File("out")}, &output);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::wstring> results;
  std::istringstream lines(ReadFile(folder.File("out")));
  for (std::string line; std::getline(lines, line);) results.push_back(base::string::FromUtf8(line));
  EXPECT_EQ(results.size(), texts.size());
  results.resize(texts.size());
  return results;
}

// Texts of ASCII punctuation, letters, digits, blanks, tabs, controls and characters of
// two, three and four UTF-8 bytes, some with a scheme in front. No NUL and no line end.
std::vector<std::wstring> RandomTexts(unsigned seed, size_t count) {
  std::mt19937 random(seed);
  std::wstring pool;
  for (wchar_t c = 0x20; c < 0x7F; ++c) pool += c;
  pool += L"\t\x01\x1F\x7F\u00E9\u00FC\u00A0\u4E2D\u20AC\U0001F600\U00010348%%%+++";
  std::vector<std::wstring> texts;
  for (size_t i = 0; i < count; ++i) {
    std::wstring text = (i % 4 == 1) ? L"https://" : L"";
    const size_t length = random() % 24;
    for (size_t k = 0; k < length; ++k) text += pool[random() % pool.size()];
    texts.push_back(text);
  }
  return texts;
}

Bytes RandomBytes(unsigned seed, size_t count) {
  std::mt19937 random(seed);
  Bytes data(count);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  return data;
}

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---- URI escaping ----

TEST(UriTest, DecodeUriCases) {
  struct Case_t {
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case_t cases[] = {
      {L"a%20b", L"a b"},
      {L"a%2", L"a%2"},  // too few characters after "%": kept
      {L"50%", L"50%"},
      {L"a+b", L"a+b"},  // no plus-to-blank here
      {L"file:///Volumes/X%20Y", L"/Volumes/X Y"},
      {L"http://h/%7e%7E", L"http://h/~~"},
      {L"%C3%A9", L"\u00E9"},
      {L"%E4%B8%AD%F0%9F%98%80", L"\u4E2D\U0001F600"},
      {L"ab%zzcd", L"ab"},   // nothing readable gives 0, which ends the text
      {L"x%1zy", L"x\x01y"},  // reading stops at the first character that is no hex digit
      {L"x%+9y", L"x\x09y"},  // a leading sign is read
      {L"%-1", L""},          // -1: its low byte 0xFF is no UTF-8, so the text is empty
      {L"%C3", L""},          // a cut UTF-8 sequence likewise
      {L"\u00E9%20x", L"? x"},  // characters outside ASCII are taken lossily
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glo::DecodeUri(c.in), c.out) << base::string::ToUtf8(c.in);
  }
}

TEST(UriTest, EncodeUriCases) {
  EXPECT_EQ(glo::EncodeUri(L"http://example.com/a b?q=1&x"), L"http://example.com/a%20b?q%3D1%26x");
  EXPECT_EQ(glo::EncodeUri(L"C:/dir/\u00E9:x"), L"C:/dir/%C3%A9:x");
  // Only the first "://" and what stands before it is kept as it is.
  EXPECT_EQ(glo::EncodeUri(L"a b://c d://e"), L"a b://c%20d://e");
  // Every kept character, then every escaped one of ASCII.
  EXPECT_EQ(glo::EncodeUri(L"AZaz09-./:?@[]_~#"), L"AZaz09-./:?@[]_~#");
  EXPECT_EQ(glo::EncodeUri(L" %+&=;,!$'()*<>\\^`{}|\"\x01\x7F"),
            L"%20%25%2B%26%3D%3B%2C%21%24%27%28%29%2A%3C%3E%5C%5E%60%7B%7D%7C%22%01%7F");
  EXPECT_EQ(glo::EncodeUri(L"\U0001F600"), L"%F0%9F%98%80");
}

TEST(UriTest, AgreesWithPythonBothWays) {
  std::vector<std::wstring> texts = RandomTexts(7, 300);
  texts.push_back(L"http://example.com/a b?q=1&x=\u00E9#frag");
  const std::vector<std::wstring> reference = PythonOracle("encode-uri", texts);
  std::vector<std::wstring> ours;
  for (size_t i = 0; i < texts.size(); ++i) {
    ours.push_back(glo::EncodeUri(texts[i]));
    EXPECT_EQ(ours.back(), reference[i]) << base::string::ToUtf8(texts[i]);
    // Python's escapes decode to the text again...
    EXPECT_EQ(glo::DecodeUri(reference[i]), texts[i]) << base::string::ToUtf8(texts[i]);
  }
  // ...and Python decodes ours to the text again.
  const std::vector<std::wstring> decoded = PythonOracle("decode-uri", ours);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(decoded[i], texts[i]) << base::string::ToUtf8(texts[i]);
}

// ---- Base64 ----

TEST(Base64Test, FramedEncoding) {
  std::string out = "old text";
  glo::Base64Encode(B("Man"), out, "");
  EXPECT_EQ(out, "begin-base64 644 data.xml.gz\nTWFu\n====");
  glo::Base64Encode(B("Ma"), out, "report.gz");
  EXPECT_EQ(out, "begin-base64 644 report.gz\nTWE=\n====");
  glo::Base64Encode(Bytes(), out, "x");
  EXPECT_EQ(out, "begin-base64 644 x\n\n====");
  // 57 bytes fill one 76-character line exactly; the line break after it stays, so an
  // empty line comes before the end marker.
  const Bytes line(57, 0xFF);
  glo::Base64Encode(line, out, "x");
  EXPECT_EQ(out, "begin-base64 644 x\n" + std::string(76, '/') + "\n\n====");
}

TEST(Base64Test, RawEncodingAppendsAndBreaksOnlyFullGroups) {
  std::string out = ">";
  glo::Base64EncodeRaw(B("Man"), out, false);
  glo::Base64EncodeRaw(B("M"), out, false);
  glo::Base64EncodeRaw(Bytes(), out, true);
  EXPECT_EQ(out, ">TWFuTQ==");
  // 58 bytes: one full line and the padded last group, which is never followed by a break.
  const Bytes data = RandomBytes(1, 58);
  std::string broken;
  glo::Base64EncodeRaw(data, broken, true);
  std::string plain;
  glo::Base64EncodeRaw(data, plain, false);
  ASSERT_EQ(plain.size(), 80u);
  EXPECT_EQ(broken, plain.substr(0, 76) + "\n" + plain.substr(76));
  EXPECT_EQ(plain.substr(76, 4).find('='), 2u);
  // 114 bytes: two full lines, each with its break.
  std::string two;
  glo::Base64EncodeRaw(RandomBytes(2, 114), two, true);
  EXPECT_EQ(two.size(), 154u);
  EXPECT_EQ(two.find('\n'), 76u);
  EXPECT_EQ(two.rfind('\n'), 153u);
}

TEST(Base64Test, RawDecodingStopsAtPaddingOrStrayCharacters) {
  struct Case_t {
    const char* in;
    const char* bytes;
    bool result;
  };
  const Case_t cases[] = {
      {"TWFu", "Man", true},     {"TWE=", "Ma", true},        {"TWE", "Ma", true},
      {"TQ==", "M", true},       {"TQ", "M", true},           {"T", "", true},
      {"", "", true},            {"TW!u", "M", false},        {"TWFu TWFu", "Man", false},
      {"TWFu\nTWFu", "Man", false}, {"TWFu=TWFu", "Man", true}, {"TWFu-_", "Man", false},
      {"+/+/", "\xFB\xFF\xBF", true},
  };
  for (const auto& c : cases) {
    Bytes out = B("<");
    EXPECT_EQ(glo::Base64DecodeRaw(c.in, out), c.result) << c.in;
    EXPECT_EQ(out, B(std::string("<") + c.bytes)) << c.in;  // appended, not replaced
  }
  // A NUL inside the text is a stray character like any other.
  Bytes out;
  EXPECT_FALSE(glo::Base64DecodeRaw(std::string("TWFu\0TWFu", 9), out));
  EXPECT_EQ(out, B("Man"));
}

TEST(Base64Test, FramedDecoding) {
  struct Case_t {
    std::string in;
    std::string bytes;
    bool result;
  };
  const Case_t cases[] = {
      {"begin-base64 644 data.xml.gz\nTWFu\n====", "Man", true},
      {"begin-base64 644 x\r\nTWFu\r\nTWFu\r\n====\r\n", "ManMan", true},
      {"TWFu", "Man", true},  // no framing at all
      // The header line ends at the text's first line end; before the header, everything
      // from the header on is dropped, as is a header without any line end.
      {"TWFu\nbegin-base64 644 x\nTWFu", "Man", true},
      {"TWFu begin-base64 644 x", "Man", false},
      // Only the last end marker goes; what follows it stays.
      {"begin-base64 644 x\nTWFu\n====\nTWFu", "ManMan", true},
      {"begin-base64 644 x\nTWFu\n====\n====", "Man", true},  // the first one stops at "="
      {"begin-base64 644 x\nTW!u\n====", "M", false},
  };
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_EQ(glo::Base64Decode(c.in, out), c.result) << c.in;
    EXPECT_EQ(out, B(c.bytes)) << c.in;
  }
}

TEST(Base64Test, RoundTripAtEveryLineAndGroupBoundary) {
  for (size_t size : {0, 1, 2, 3, 4, 56, 57, 58, 59, 113, 114, 115, 171, 1000}) {
    const Bytes data = RandomBytes(static_cast<unsigned>(size), size);
    std::string text;
    glo::Base64Encode(data, text, "f");
    Bytes back;
    EXPECT_TRUE(glo::Base64Decode(text, back)) << size;
    EXPECT_EQ(back, data) << size;
  }
}

// uuencode -m / uudecode of sharutils as the independent reader and writer of the framing.
TEST(Base64Test, AgreesWithUuencodeBothWays) {
  Folder_t folder;
  for (size_t size : {0, 1, 2, 3, 45, 46, 56, 57, 58, 114, 200, 4096}) {
    SCOPED_TRACE(size);
    const Bytes data = RandomBytes(static_cast<unsigned>(size) + 100, size);
    const std::string raw(data.begin(), data.end());
    const std::string source = folder.File("data.bin");
    WriteFile(source, raw);
    ASSERT_EQ(chmod(source.c_str(), 0644), 0);

    // Theirs to ours: uuencode's framing (60-character lines, "====" and a line end).
    std::string theirs;
    ASSERT_EQ(RunCommand({"uuencode", "-m", source, "report.gz"}, &theirs), 0);
    Bytes decoded;
    EXPECT_TRUE(glo::Base64Decode(theirs, decoded));
    EXPECT_EQ(decoded, data);

    // The same header and the same characters, ours in lines of 76.
    std::string ours;
    glo::Base64Encode(data, ours, "report.gz");
    auto body = [](std::string text) {
      text = text.substr(text.find('\n') + 1);
      text = text.substr(0, text.rfind("===="));
      std::string joined;
      for (char c : text) {
        if (c != '\n') joined += c;
      }
      return joined;
    };
    EXPECT_EQ(ours.substr(0, ours.find('\n')), theirs.substr(0, theirs.find('\n')));
    EXPECT_EQ(body(ours), body(theirs));
    std::istringstream lines(ours.substr(ours.find('\n') + 1));
    std::vector<std::string> bodyLines;
    for (std::string line; std::getline(lines, line);) bodyLines.push_back(line);
    ASSERT_FALSE(bodyLines.empty());
    EXPECT_EQ(bodyLines.back(), "====");
    for (size_t i = 0; i + 2 < bodyLines.size(); ++i) EXPECT_EQ(bodyLines[i].size(), 76u);

    // Ours to theirs: uudecode gives back the bytes. (When the data fills its last line
    // exactly, the empty line before the end marker makes uudecode report an error
    // status after writing the right bytes.)
    WriteFile(folder.File("ours.txt"), ours);
    const std::string target = folder.File("back.bin");
    fs::remove(target);
    std::string output;
    const int status = RunCommand({"uudecode", "-o", target, folder.File("ours.txt")}, &output);
    if (size % 57 != 0) {
      EXPECT_EQ(status, 0) << output;
    }
    EXPECT_EQ(ReadFile(target), raw);
  }
}

// Outside text of any form: nothing is read beyond the input (the sanitizers watch), no
// exception, and no more output than the input can carry.
TEST(UriBase64SafetyTest, MalformedInputNeverOverrunsOrThrows) {
  std::mt19937 random(42);
  const std::string pool = std::string("%%%++==\n\r\n0123456789abcdefzABCDEF-/:begin-base644 ====\xFF\xC3", 49) +
                           std::string(1, '\0');
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = random() % 20;
    for (size_t k = 0; k < length; ++k) text += pool[random() % pool.size()];
    std::wstring wide;
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    if (round % 3 == 0) wide += L"\u4E2D";
    ASSERT_NO_THROW({
      EXPECT_LE(glo::DecodeUri(wide).size(), wide.size());
      glo::EncodeUri(wide);
      Bytes out;
      glo::Base64DecodeRaw(text, out);
      EXPECT_LE(out.size(), text.size() * 3 / 4);
      out.clear();
      glo::Base64Decode(text, out);
      EXPECT_LE(out.size(), text.size() * 3 / 4);
    }) << text;
  }
}

}  // namespace uri_base64_test
