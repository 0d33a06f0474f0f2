/*
 * Tests the conversion between wide text and bytes of a code page or Unicode form. Expected bytes
 * and characters come largely from the system's iconv tool, run as a child process, so the tests
 * that use it need that tool on the machine. One table of sample texts drives both the check of
 * the number mapping and the check of whole-text conversion. The remaining tests cover what a
 * sample text can't show: each single byte, substitution, refused input, byte order marks and use
 * from several threads.
 */
#include "WIN_Encoding.h"

#include "BASE_Utf.h"
#include "TLX_Spawn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace encoding_test {

using base::string::FromUtf8;

// Runs the system iconv tool over `input` and returns its output; *ok tells whether it
// succeeded. The tool is the independent oracle for the code page tables.
std::string RunIconvTool(const std::string& from, const std::string& to, const std::string& input,
                         bool* ok, const std::vector<std::string>& flags = {}) {
  std::string out;
  tlx::test::SpawnOptions_t options;
  // The options hold only the addresses of input and out, so both must outlive the Spawn call.
  options.input = &input;
  options.output = &out;
  std::vector<std::string> command = {"iconv", "-f", from, "-t", to};
  // Extra flags follow the fixed arguments. A nonzero exit sets *ok to false but still returns
  // whatever the tool wrote, so a caller has to look at *ok before relying on the text.
  command.insert(command.end(), flags.begin(), flags.end());
  *ok = tlx::test::Spawn(command, options) == 0;
  return out;
}

// The same text serves twice: utf8Text is fed to the tool under oracleName and, widened, to the
// library under codePage. Both names must therefore mean the same encoding.
struct CodePageCase_t {
  unsigned codePage;
  const char* oracleName;
  const char* utf8Text;
};

// One text per code page, each using characters beyond ASCII that the code page holds
// (and for the Unicode forms, a character outside the Basic Multilingual Plane).
const CodePageCase_t kCodePageCases[] = {
    {874, "CP874", "ภาษาไทย ๑๒๓"},
    {932, "CP932", "日本語テキスト ｶﾀｶﾅ ① ～ \\"},
    {936, "CP936", "简体中文 €"},
    {949, "CP949", "한국어 똠방각하"},
    {950, "CP950", "繁體中文"},
    {1250, "CP1250", "Łódź Žluťoučký kůň"},
    {1251, "CP1251", "Привет, мир! Ґ"},
    {1252, "CP1252", "Café €‚ ÿ Œ ™"},
    {1253, "CP1253", "Ελληνικά ΐ"},
    {1254, "CP1254", "Türkçe ğış İ"},
    {1255, "CP1255", "עברית ₪ שלום"},
    {1256, "CP1256", "العربية ک"},
    {20127, "ASCII", "plain ASCII ~"},
    {65001, "UTF-8", "mixed 😀 ü 𐐀"},
    {1200, "UTF-16LE", "A😀é𝄞"},
    {1201, "UTF-16BE", "A😀é𝄞"},
    {12000, "UTF-32LE", "A😀é𝄞"},
    {12001, "UTF-32BE", "A😀é𝄞"},
};

TEST(EncodingTest, FixedEncodingsAndIdentifiers) {
  EXPECT_EQ(win::Utf8Encoding(), 0x08000100u);
  EXPECT_EQ(win::DeviceSystemEncoding(), 0x08000100u);
  EXPECT_EQ(win::SystemEncoding(), 0x08000100u);
  EXPECT_EQ(win::AsciiEncoding(), 0x0600u);
  EXPECT_EQ(&win::Utf8Encoding(), &win::Utf8Encoding());  // callers keep the reference
  // 1200 is the number that the table above pairs with UTF-16LE.
  EXPECT_EQ(win::AppCodePage(), 1200u);
}

TEST(EncodingTest, CodePagesMapToEncodingsAndBack) {
  for (const auto& c : kCodePageCases) {
    const win::StringEncoding_t encoding = win::EncodingFromWindowsCodePage(c.codePage);
    // An assertion rather than an expectation: the checks after it make no sense for an invalid
    // encoding.
    ASSERT_NE(encoding, win::gcEncodingInvalid) << c.codePage;
    EXPECT_TRUE(win::IsKnownEncoding(encoding));
    EXPECT_EQ(win::WindowsCodePageFromEncoding(encoding), c.codePage);
  }
  EXPECT_EQ(win::EncodingFromWindowsCodePage(20127), 0x0600u);
  EXPECT_EQ(win::EncodingFromWindowsCodePage(65001), 0x08000100u);
  EXPECT_EQ(win::EncodingFromWindowsCodePage(1252), 0x0500u);
  EXPECT_EQ(win::EncodingFromWindowsCodePage(932), 0x0420u);
  EXPECT_EQ(win::EncodingFromWindowsCodePage(1200), 0x14000100u);
  EXPECT_EQ(win::EncodingFromWindowsCodePage(12000), 0x1C000100u);
  // Number 0 is refused like the unknown 4711, not resolved to some default page. In the other
  // direction an unknown encoding gives 0, and its iconv name is null.
  EXPECT_EQ(win::EncodingFromWindowsCodePage(0), win::gcEncodingInvalid);
  EXPECT_EQ(win::EncodingFromWindowsCodePage(4711), win::gcEncodingInvalid);
  EXPECT_EQ(win::WindowsCodePageFromEncoding(0x12345), 0u);
  EXPECT_EQ(win::IconvEncodingName(0x12345), nullptr);
}

TEST(EncodingTest, CodePagesConvertAsIconvDoes) {
  for (const auto& c : kCodePageCases) {
    SCOPED_TRACE(c.oracleName);
    const win::StringEncoding_t encoding = win::EncodingFromWindowsCodePage(c.codePage);
    bool ok = false;
    const std::string expected = RunIconvTool("UTF-8", c.oracleName, c.utf8Text, &ok);
    ASSERT_TRUE(ok);
    const std::wstring wide = FromUtf8(c.utf8Text);

    std::string narrow;
    // Starts as the opposite of the expected answer, so the check passes only if EncodeText really
    // sets it.
    bool lossless = false;
    ASSERT_TRUE(win::EncodeText(wide, encoding, narrow, &lossless));
    EXPECT_TRUE(lossless);
    EXPECT_EQ(narrow, expected);

    std::wstring back;
    // Decodes the tool's bytes, not the ones just encoded, so that an encoder and a decoder
    // sharing the same mistake can't cancel each other out.
    ASSERT_TRUE(win::DecodeText(expected, encoding, back));
    EXPECT_EQ(back, wide);
  }
}

TEST(EncodingTest, EveryByteOfSingleByteCodePagesDecodesAsIconvDoes) {
  for (unsigned codePage : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1256u}) {
    const std::string name = "CP" + std::to_string(codePage);
    SCOPED_TRACE(name);
    const win::StringEncoding_t encoding = win::EncodingFromWindowsCodePage(codePage);
    // The oracle per byte in one run of the tool: every byte on a line of its own, with -c so
    // that an unassigned byte leaves its line empty instead of stopping the run. The line
    // feed itself, the separator, is asked alone.
    std::string lines;
    // Byte 0 is left out, so byte b belongs at index b - 1 of the oracle.
    for (int b = 1; b < 256; ++b) {
      if (b != '\n') lines += {static_cast<char>(b), '\n'};
    }
    bool ok = false;
    const std::string decodedLines = RunIconvTool(name, "UTF-8", lines, &ok, {"-c"});
    std::vector<std::string> oracle;
    // Splits at line feeds and keeps empty pieces, since an empty piece is the sign of an
    // unassigned byte. Skipping them would shift each later byte to a wrong index.
    for (size_t from = 0, to; (to = decodedLines.find('\n', from)) != std::string::npos; from = to + 1) {
      oracle.push_back(decodedLines.substr(from, to - from));
    }
    // Bytes 1 to 255 are 255 values; without the line feed 254 lines remain.
    ASSERT_EQ(oracle.size(), 254u) << "the tool did not keep one line per byte";
    // Puts byte 10 at index 9. Until then byte 11 sits at index 9; the insertion moves it to 10
    // and so restores index b - 1 for the bytes after the line feed. The assertion below sees only
    // this run's status; for the -c run the line count is the check.
    oracle.insert(oracle.begin() + ('\n' - 1), RunIconvTool(name, "UTF-8", "\n", &ok));
    ASSERT_TRUE(ok);

    int firstUnassigned = 0;
    for (int b = 1; b < 256; ++b) {
      const std::string& utf8 = oracle[static_cast<size_t>(b - 1)];
      const bool assigned = !utf8.empty();  // an assigned byte is one character
      // 0 can mean "none found" because the loop starts at byte 1.
      if (!assigned && firstUnassigned == 0) firstUnassigned = b;
      std::wstring wide;
      const bool decoded = win::DecodeText(std::string(1, static_cast<char>(b)), encoding, wide);
      EXPECT_EQ(decoded, assigned) << b;
      if (assigned && decoded) {
        EXPECT_EQ(base::string::ToUtf8(wide), utf8) << b;
      }
    }
    // An empty line means what a refusal of that byte alone means.
    if (firstUnassigned != 0) {
      // Without -c the tool must fail on the byte. This confirms, on one sample per code page,
      // that an empty line was a dropped byte and not a character that happens to print as
      // nothing.
      RunIconvTool(name, "UTF-8", std::string(1, static_cast<char>(firstUnassigned)), &ok);
      EXPECT_FALSE(ok) << firstUnassigned;
    }
  }
}

// A character the encoding lacks is no failure: EncodeText returns true, writes one "?" and
// reports the loss through lossless. In Windows Latin 1, for example, é becomes E9 and the euro
// sign 80, and only the emoji turns into "?", a single one although UTF-16 would need two units
// for it.
TEST(EncodingTest, LossyConversionSubstitutesOneCharacterEach) {
  const std::wstring text = L"A\u00e9\U0001F600\u20acB";
  struct {
    win::StringEncoding_t encoding;
    std::string expected;
  } cases[] = {
      {win::gcEncodingAscii, "A???B"},
      {win::gcEncodingWindowsLatin1, "A\xE9?\x80" "B"},
      {win::gcEncodingIsoLatin1, "A\xE9??B"},
      {win::gcEncodingDosJapanese, "A???B"},  // no é, emoji or euro sign in CP932
  };
  for (const auto& c : cases) {
    std::string narrow;
    bool lossless = true;
    ASSERT_TRUE(win::EncodeText(text, c.encoding, narrow, &lossless));
    EXPECT_FALSE(lossless);
    EXPECT_EQ(narrow, c.expected) << std::hex << c.encoding;
  }
  // A multi-byte encoding keeps its state across the substitute.
  std::string narrow;
  ASSERT_TRUE(win::EncodeText(L"\u65e5?\U0001F600\u672c", win::gcEncodingDosJapanese, narrow));
  bool ok = false;
  EXPECT_EQ(narrow, RunIconvTool("UTF-8", "CP932", "日??本", &ok));
  EXPECT_TRUE(ok);
}

TEST(EncodingTest, InvalidInputFails) {
  // Filled beforehand to show that a failed conversion empties the output instead of leaving the
  // old text.
  std::wstring wide = L"keep";
  EXPECT_FALSE(win::DecodeText("\x82", win::gcEncodingDosJapanese, wide));  // lone lead byte
  EXPECT_TRUE(wide.empty());
  EXPECT_FALSE(win::DecodeText("ab\xC3", win::gcEncodingUtf8, wide));
  EXPECT_FALSE(win::DecodeText("\xED\xA0\x80", win::gcEncodingUtf8, wide));  // encoded surrogate
  EXPECT_FALSE(win::DecodeText("a\x80", win::gcEncodingAscii, wide));
  EXPECT_FALSE(win::DecodeText(std::string("A\0B", 3), win::gcEncodingUtf16LE, wide));  // odd length
  // Little-endian 00 D8 is the unit D800, a high surrogate with no partner. The next line's bytes
  // make 0x110000, one past the last Unicode code point. Both need an explicit length, as a NUL
  // would end the literal early.
  EXPECT_FALSE(win::DecodeText(std::string("\x00\xD8", 2), win::gcEncodingUtf16LE, wide));
  EXPECT_FALSE(win::DecodeText(std::string("\x00\x00\x11\x00", 4), win::gcEncodingUtf32LE, wide));
  EXPECT_FALSE(win::DecodeText("abc", 0x12345, wide));

  std::string narrow = "keep";
  // Unlike a character that is merely absent from a code page, a value that is no Unicode
  // character is not replaced by "?": the whole call fails.
  EXPECT_FALSE(win::EncodeText(std::wstring(1, static_cast<wchar_t>(0xD800)), win::gcEncodingUtf8, narrow));
  EXPECT_TRUE(narrow.empty());
  EXPECT_FALSE(win::EncodeText(std::wstring(1, static_cast<wchar_t>(0x110000)), win::gcEncodingUtf16LE, narrow));
  EXPECT_FALSE(win::EncodeText(L"abc", 0x12345, narrow));
  // The short forms have no result flag; a failure shows only as empty text.
  EXPECT_EQ(win::ToNarrow(L"abc", 0x12345), "");
  EXPECT_EQ(win::ToWide("\xff", win::gcEncodingUtf8), L"");
}

TEST(EncodingTest, ByteOrderMarkFormsAndEmbeddedNul) {
  // The byte-order-mark aware UTF-16 reads either order and round-trips its own output.
  std::wstring wide;
  // The literal is split because "A" is a hex digit and would otherwise be read as part of the
  // escape. The length 4 keeps the final NUL: FF FE 41 00.
  ASSERT_TRUE(win::DecodeText(std::string("\xFF\xFE" "A\0", 4), win::gcEncodingUtf16, wide));
  EXPECT_EQ(wide, L"A");
  ASSERT_TRUE(win::DecodeText(std::string("\xFE\xFF\0A", 4), win::gcEncodingUtf16, wide));
  EXPECT_EQ(wide, L"A");
  // Without a mark the bytes are read as little-endian, the order that the encoder also writes
  // after its mark.
  ASSERT_TRUE(win::DecodeText(std::string("A\0", 2), win::gcEncodingUtf16, wide));  // no mark
  EXPECT_EQ(wide, L"A");
  EXPECT_EQ(win::ToNarrow(L"A", win::gcEncodingUtf16), std::string("\xFF\xFE" "A\0", 4));
  const std::wstring text = L"x\U0001D11Ey";
  EXPECT_EQ(win::ToWide(win::ToNarrow(text, win::gcEncodingUtf16), win::gcEncodingUtf16), text);
  EXPECT_EQ(win::ToWide(win::ToNarrow(text, win::gcEncodingUtf32), win::gcEncodingUtf32), text);
  // The whole byte form is returned, NUL bytes included.
  EXPECT_EQ(win::ToNarrow(L"A", win::gcEncodingUtf16LE), std::string("A\0", 2));
  EXPECT_EQ(win::ToNarrow(std::wstring(L"a\0b", 3), win::gcEncodingWindowsLatin1), std::string("a\0b", 3));
}

TEST(EncodingTest, ConvertersWorkOnSeveralThreads) {
  const std::wstring text = FromUtf8("日本語テキスト 😀 Привет");
  std::vector<std::thread> threads;
  // One slot per thread, so counting needs no lock; the slots are read after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const win::StringEncoding_t encodings[] = {win::gcEncodingDosJapanese, win::gcEncodingUtf16BE,
                                                 win::gcEncodingWindowsCyrillic};
      for (int i = 0; i < 300; ++i) {
        // The offset t makes neighbouring threads begin with different encodings: thread 0 with
        // Japanese, thread 1 with UTF-16BE, thread 2 with Cyrillic.
        const auto encoding = encodings[(i + t) % 3];
        std::string narrow;
        bool lossless;
        win::EncodeText(text, encoding, narrow, &lossless);
        std::wstring back;
        if (!win::DecodeText(narrow, encoding, back)) ++failures[t];
        // Neither the Japanese nor the Cyrillic code page holds the emoji, so their output must
        // only decode again; the UTF-16BE round trip must give back the exact text.
        if (lossless && back != text) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace encoding_test
