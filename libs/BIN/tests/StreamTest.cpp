/*
 * Pins down the byte layout, positions and state bits of the bin streams. Values go into a
 * stringstream, its buffer is compared as hex text, and the same bytes are read back from that
 * object or through memory and span streams. The record and iterator tests build on those streams,
 * so a broken basic operator shows up there as well. Many checks compare rdstate() exactly, which
 * fixes not just whether a stream fails but which of endbit, overrunbit and errorbit it carries.
 * Each test makes its own streams, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "BIN_MemStream.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "WIN_Encoding.h"

namespace bin_streamtest {

using Bytes = std::vector<unsigned char>;

// The space goes in front of each byte but the first, so {0x0A, 0xFF} gives "0A FF" and an empty
// vector gives "".
std::string Hex(const Bytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s += ' ';
    // High half first: 0xC8 splits into 12 and 8 and prints as "C8". The elements are unsigned, so
    // both indexes stay within 0 to 15.
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

// ---- fixed-width values -------------------------------------------------------------

struct FixedCase {
  const char* name;
  // Runs twice per case, into a stringstream and into raw memory, and has to produce the same
  // bytes both times.
  std::function<void(bin::ostream&)> write;
  // In the form Hex produces: upper-case pairs with single spaces between them.
  std::string hex;
  // Reads the value back and tells whether it is the expected one.
  std::function<bool(bin::istream&)> readBack;
};

// T comes from the argument and picks the operator>> under test, so the casts and suffixes in the
// table matter: ReadsAs(1UL) reads an unsigned long, ReadsAs(1) would read an int. The expected
// value is captured by copy because the closure outlives this call.
template <class T>
std::function<bool(bin::istream&)> ReadsAs(T expected) {
  return [expected](bin::istream& in) {
    // Starts as zero, false or empty. For cases that expect just that, the comparison alone would
    // not notice a read that did nothing; the caller's eof() check does.
    T v{};
    in >> v;
    // Exact comparison suits the floating-point cases too, since 1.0f and -2.5 have exact binary
    // forms.
    return v == expected;
  };
}

// The sign of a long does not survive: -1L is stored as FF FF FF FF 00 00 00 00 and comes back as
// 4294967295, while the long long -2 keeps all eight bytes and its sign.
TEST(BinStream, FixedWidthValuesAreLittleEndianWithoutPadding) {
  const std::vector<FixedCase> cases = {
      {"bool true", [](bin::ostream& o) { o << true; }, "01", ReadsAs(true)},
      {"bool false", [](bin::ostream& o) { o << false; }, "00", ReadsAs(false)},
      {"char", [](bin::ostream& o) { o << 'A'; }, "41", ReadsAs('A')},
      {"signed char", [](bin::ostream& o) { o << static_cast<signed char>(-2); }, "FE",
       ReadsAs(static_cast<signed char>(-2))},
      {"unsigned char", [](bin::ostream& o) { o << static_cast<unsigned char>(0xC8); }, "C8",
       ReadsAs(static_cast<unsigned char>(0xC8))},
      {"short", [](bin::ostream& o) { o << static_cast<short>(-2); }, "FE FF",
       ReadsAs(static_cast<short>(-2))},
      {"unsigned short", [](bin::ostream& o) { o << static_cast<unsigned short>(0x1234); }, "34 12",
       ReadsAs(static_cast<unsigned short>(0x1234))},
      {"int", [](bin::ostream& o) { o << -1; }, "FF FF FF FF", ReadsAs(-1)},
      {"unsigned int", [](bin::ostream& o) { o << 0x12345678u; }, "78 56 34 12", ReadsAs(0x12345678u)},
      // A long takes 8 bytes but keeps only its low 32 bits.
      {"long -1", [](bin::ostream& o) { o << -1L; }, "FF FF FF FF 00 00 00 00", ReadsAs(4294967295L)},
      {"unsigned long 0x1_0000_0001", [](bin::ostream& o) { o << 0x100000001UL; },
       "01 00 00 00 00 00 00 00", ReadsAs(1UL)},
      {"long long", [](bin::ostream& o) { o << -2LL; }, "FE FF FF FF FF FF FF FF", ReadsAs(-2LL)},
      {"unsigned long long", [](bin::ostream& o) { o << 0x0102030405060708ULL; },
       "08 07 06 05 04 03 02 01", ReadsAs(0x0102030405060708ULL)},
      {"float", [](bin::ostream& o) { o << 1.0f; }, "00 00 80 3F", ReadsAs(1.0f)},
      {"double", [](bin::ostream& o) { o << -2.5; }, "00 00 00 00 00 00 04 C0", ReadsAs(-2.5)},
      {"string", [](bin::ostream& o) { o << std::string("ab"); }, "61 62 00", ReadsAs(std::string("ab"))},
      {"empty string", [](bin::ostream& o) { o << std::string(); }, "00", ReadsAs(std::string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bin::stringstream s;
    c.write(s);
    EXPECT_EQ(Hex(s.Buffer()), c.hex);
    EXPECT_EQ(s.tellp(), s.Buffer().size());
    // No seek is needed before reading: the read position is separate from the write position and
    // still stands at 0.
    EXPECT_TRUE(c.readBack(s));
    EXPECT_TRUE(s.good());
    // Taking the last byte sets endbit at once, yet good() still holds; end reached and read
    // failed are different states.
    EXPECT_TRUE(s.eof());

    // The same bytes through the memory streams.
    Bytes mem(16, 0xEE);
    // The stream gets a bare pointer and no size, so the 16 bytes have to cover the longest case,
    // which is 8. The 0xEE fill makes a byte that was not written stand out.
    bin::omemstream out(mem.data());
    c.write(out);
    // Fatal on a mismatch, because the std::equal below is meaningful only over the number of
    // bytes really written.
    ASSERT_EQ(out.tellp(), s.Buffer().size());
    EXPECT_TRUE(std::equal(s.Buffer().begin(), s.Buffer().end(), mem.begin()));
    bin::imemstream in(mem.data());
    EXPECT_TRUE(c.readBack(in));
    // The position is checked instead of eof(), as a memory stream has no end to detect.
    EXPECT_EQ(in.tellg(), s.Buffer().size());
  }
}

TEST(BinStream, AnyNonZeroByteReadsAsTrue) {
  bin::stringstream s(Bytes{0x02, 0x00, 0xFF});
  // Each variable starts as the opposite of what its byte should give, so a read that leaves its
  // target alone fails the test.
  bool a = false, b = true, c = false;
  s >> a >> b >> c;
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
}

TEST(BinStream, LongReadKeepsOnlyTheLowFourBytes) {
  bin::stringstream s(Bytes{0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF,
                            0x02, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44});
  long a = -5;
  unsigned long b = 0;
  s >> a >> b;
  // The low four bytes are 0x80000001 and the FF bytes above them are dropped. The result is the
  // positive 2147483649, so bit 31 is not extended as a sign.
  EXPECT_EQ(a, 0x80000001L);
  EXPECT_EQ(b, 2UL);
  long c = 77;
  s >> c;  // nothing left: the target stays
  EXPECT_EQ(c, 77);
}

TEST(BinStream, ChainedReadsOfAMixedLayout) {
  // u32 type "PvRc", u16 102, a string, a long: the layout of a small file header.
  const Bytes bytes = {0x50, 0x76, 0x52, 0x63, 0x66, 0x00, 0x68, 0x69, 0x00,
                       0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  bin::stringstream s(bytes);
  unsigned int type = 0;
  unsigned short version = 0;
  std::string text;
  long value = 0;
  s >> type >> version >> text >> value;
  EXPECT_TRUE(s.good());
  // The reads take 4 + 2 + 3 + 8 = 17 bytes, the whole input; a wrong width in one of them would
  // leave bytes over or overrun.
  EXPECT_TRUE(s.eof());
  // 50 76 52 63 read with the lowest byte first is 0x63527650.
  EXPECT_EQ(type, 0x63527650u);
  EXPECT_EQ(version, 102);
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(value, 42);

  bin::stringstream out;
  out << type << version << text << value;
  // Writing the values back restores the input exactly. For the long this works because its upper
  // four bytes are zero in the input, and zeros are what the writer puts there.
  EXPECT_EQ(out.Buffer(), bytes);
}

// ---- wide text --------------------------------------------------------------------

TEST(BinStream, WideTextIsNarrowInTheStreamEncodingThenNul) {
  struct Case {
    unsigned int encoding;
    std::wstring text;
    std::string hex;
  };
  // The same letter differs in length by encoding: U+00FC is C3 BC in UTF-8 and the single byte FC
  // in Latin-1. Each text is closed by one NUL byte, also the empty one.
  const std::vector<Case> cases = {
      {win::gcEncodingUtf8, L"Gr\u00FC\u00DFe", "47 72 C3 BC C3 9F 65 00"},
      {win::gcEncodingUtf8, L"\U0001F600", "F0 9F 98 80 00"},
      {win::gcEncodingUtf8, L"", "00"},
      {win::gcEncodingAscii, L"abc", "61 62 63 00"},
      {win::gcEncodingWindowsLatin1, L"\u00FC", "FC 00"},
  };
  for (const auto& c : cases) {
    bin::stringstream s;
    s.encodingp(c.encoding);
    s << c.text;
    EXPECT_EQ(Hex(s.Buffer()), c.hex);
    s.encodingg(c.encoding);
    // The old content makes the empty-text case meaningful: the read has to replace it with an
    // empty text, not leave it.
    std::wstring back = L"old";
    s >> back;
    EXPECT_TRUE(s.good());
    EXPECT_EQ(back, c.text);
  }
}

TEST(BinStream, WideTextEncodingIsStickyAndPerDirection) {
  bin::stringstream s;
  s.encodingp(win::AsciiEncoding());
  s << std::wstring(L"\u00E9t\u00E9") << std::wstring(L"x");  // lossy in ASCII
  s.encodingp(win::Utf8Encoding());
  s << std::wstring(L"\u00E9");
  // ASCII has no e-acute, so each becomes 3F, a question mark. After the switch the same letter is
  // written as C3 A9. Nothing in the bytes records the switch, so a reader has to know the
  // encoding from elsewhere.
  EXPECT_EQ(Hex(s.Buffer()), "3F 74 3F 00 78 00 C3 A9 00");

  EXPECT_FALSE(s.encodingg().IsKnown());  // the decode side is set on its own
  // One decode setting serves all three texts, because the ASCII bytes written earlier are also
  // valid UTF-8.
  s.encodingg(win::Utf8Encoding());
  std::wstring a, b, c;
  s >> a >> b >> c;
  EXPECT_EQ(a, L"?t?");
  EXPECT_EQ(b, L"x");
  EXPECT_EQ(c, L"\u00E9");

  // An empty optional puts the decode side back to having no encoding.
  s.encodingg(glo::Optional_t<unsigned int>());
  EXPECT_FALSE(s.encodingg().IsKnown());

  // A wide text ends at its first NUL, so the stream stays in step for the next read.
  bin::stringstream t;
  t.encodingp(win::Utf8Encoding());
  t << std::wstring(L"a\0b", 3) << std::wstring(L"c");
  // The "b" after the embedded NUL is dropped. Had it been written, the next read would take it
  // for a text of its own and all later reads would be shifted.
  EXPECT_EQ(Hex(t.Buffer()), "61 00 63 00");
}

// C3 announces a two-byte sequence, but 28 cannot continue one. The bytes up to the NUL are still
// consumed, so the damage stays within one text: the stream remains good and the next read gives
// "A".
TEST(BinStream, WideTextInvalidInTheEncodingReadsAsEmpty) {
  bin::stringstream s(Bytes{0xC3, 0x28, 0x00, 0x41, 0x00});
  s.encodingg(win::Utf8Encoding());
  std::wstring a = L"old", b;
  s >> a >> b;
  EXPECT_TRUE(s.good());
  EXPECT_EQ(a, L"");
  EXPECT_EQ(b, L"A");
}

TEST(BinStreamDeathTest, WideTextWithoutEncodingIsAFailedAssertion) {
  // This style runs the binary afresh for the child process instead of carrying on from a fork in
  // the middle of the test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        bin::stringstream s;
        s << std::wstring(L"x");
      },
      "");
  // The source holds a complete text, "A" and its NUL, so lack of data cannot be what ends the
  // process. The empty pattern accepts whatever is printed.
  EXPECT_DEATH(
      {
        bin::stringstream s(Bytes{0x41, 0x00});
        std::wstring w;
        s >> w;
      },
      "");
}

// ---- stringstream state ---------------------------------------------------------------

TEST(BinStringStream, ReadToTheEndThenPastIt) {
  bin::stringstream s(Bytes{1, 0, 0, 0});
  int v = 0;
  s >> v;
  EXPECT_EQ(v, 1);
  // Four bytes for a four-byte int: endbit alone, without an overrun.
  EXPECT_EQ(s.rdstate(), bin::ios::endbit);
  EXPECT_TRUE(s.good());
  EXPECT_EQ(s.peek(), -1);
  EXPECT_EQ(s.tellg(), 4u);

  unsigned char c = 7;
  s >> c;  // one byte past the end
  // A failed read leaves its target untouched, so callers have to check good() before trusting the
  // value.
  EXPECT_EQ(c, 7);
  EXPECT_FALSE(s.good());
  EXPECT_EQ(s.rdstate(), bin::ios::endbit | bin::ios::overrunbit);

  // Sticky: a rewind does nothing until the state is cleared.
  s.seekg(0);
  // Zeroed so that a read which did work would show up as 1.
  v = 0;
  s >> v;
  EXPECT_EQ(v, 0);
  EXPECT_EQ(s.tellg(), 4u);
  s << 5;  // writes do nothing either
  EXPECT_EQ(s.Buffer().size(), 4u);

  // The order counts: a seek does nothing while overrunbit is set, so clear() has to come before
  // seekg().
  s.clear();
  s.seekg(0);
  s >> v;
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(s.good());
}

TEST(BinStringStream, SeekgKeepsEndbitSoARewindNeedsAClear) {
  bin::stringstream s(Bytes{9});
  s.get();
  EXPECT_TRUE(s.eof());
  s.seekg(0);
  EXPECT_TRUE(s.eof());
  // The position was set back to 0, but with endbit still present the read counts as one past the
  // end.
  s.get();
  EXPECT_EQ(s.rdstate() & bin::ios::overrunbit, bin::ios::overrunbit);

  s.clear();
  s.seekg(2);  // beyond the end
  // Position 2 lies beyond a one-byte buffer and sets overrunbit without endbit. A seek to exactly
  // the size is accepted, as PeekAtTheEndWithoutEndbitReadsNothing shows.
  EXPECT_EQ(s.rdstate(), bin::ios::overrunbit);
}

TEST(BinStringStream, StringWithoutNulOverrunsAndLeavesTheTarget) {
  for (const Bytes& bytes : {Bytes{0x61, 0x62}, Bytes{}}) {
    bin::stringstream s(bytes);
    std::string text = "keep";
    s >> text;
    EXPECT_EQ(text, "keep");
    // Masked, so the check says nothing about whether endbit is set as well.
    EXPECT_EQ(s.rdstate() & bin::ios::overrunbit, bin::ios::overrunbit);
  }
  bin::stringstream s(Bytes{0x61, 0x00});
  std::string text;
  s >> text;
  EXPECT_EQ(text, "a");
  // The NUL is the last byte, so finding it both completes the text and reaches the end.
  EXPECT_EQ(s.rdstate(), bin::ios::endbit);
  s >> text;  // at the end already
  EXPECT_EQ(text, "a");
  EXPECT_FALSE(s.good());
}

TEST(BinStringStream, IgnoreAndIgnoreString) {
  bin::stringstream s(Bytes{0x61, 0x00, 0x62, 0x63, 0x00, 0x01, 0x02, 0x03});
  s.ignore_string();
  EXPECT_EQ(s.tellg(), 2u);
  s.ignore_string();
  EXPECT_EQ(s.tellg(), 5u);
  EXPECT_EQ(s.peek(), 1);
  EXPECT_EQ(s.tellg(), 5u);  // peek does not move
  s.ignore(0);
  EXPECT_EQ(s.tellg(), 5u);
  s.ignore(100);  // clamps at the end
  EXPECT_EQ(s.tellg(), 8u);
  // Three of the 100 bytes were there to skip, and that counts as success. Overrunbit comes with
  // the next skip, which has nothing left to move over.
  EXPECT_EQ(s.rdstate(), bin::ios::endbit);
  s.ignore(1);
  EXPECT_EQ(s.rdstate(), bin::ios::endbit | bin::ios::overrunbit);

  bin::stringstream t(Bytes{0x61, 0x62});
  t.ignore_string();
  EXPECT_EQ(t.rdstate(), bin::ios::overrunbit);
  // Without a NUL the position does not move, so the bytes can still be read another way after a
  // clear().
  EXPECT_EQ(t.tellg(), 0u);
}

TEST(BinStringStream, PeekAtTheEndWithoutEndbitReadsNothing) {
  bin::stringstream s(Bytes{5, 6});
  s.seekg(2);  // at the end, but a seek does not set endbit
  EXPECT_EQ(s.rdstate(), 0u);
  EXPECT_EQ(s.peek(), -1);
  // Zero remaining is the dependable test here, since eof() is still false after a seek to the
  // end.
  EXPECT_EQ(s.RemainingSize(), 0u);
  // A vector shrunk behind the stream's back leaves nothing to read either.
  s.clear();
  s.seekg(1);
  s.Buffer().clear();
  EXPECT_EQ(s.peek(), -1);
  // The read position 1 is now larger than the size 0. The result has to be 0 and not the unsigned
  // difference, which would wrap to a huge count.
  EXPECT_EQ(s.RemainingSize(), 0u);
  s.get();
  EXPECT_EQ(s.rdstate() & bin::ios::overrunbit, bin::ios::overrunbit);
}

TEST(BinStringStream, ReadTakesWhatRemainsAndSetsGcount) {
  bin::stringstream s(Bytes{1, 2, 3, 4, 5});
  char buf[8] = {};
  s.read(buf, 3);
  EXPECT_EQ(s.gcount(), 3u);
  s.read(buf, 8);
  // Eight were asked for and two were left. The state stays good, so a short read is recognised by
  // gcount(), not by good(); good() turns false when a read finds nothing at all.
  EXPECT_EQ(s.gcount(), 2u);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[1], 5);
  EXPECT_EQ(s.rdstate(), bin::ios::endbit);
  s.read(buf, 8);
  EXPECT_EQ(s.gcount(), 0u);
  EXPECT_FALSE(s.good());
}

TEST(BinStringStream, WritesGrowAndSeekpPadsWithZeros) {
  bin::stringstream s;
  // The padding appears with the seek itself, before a byte is written.
  s.seekp(3);
  EXPECT_EQ(Hex(s.Buffer()), "00 00 00");
  s << static_cast<unsigned short>(0xAABB);
  EXPECT_EQ(Hex(s.Buffer()), "00 00 00 BB AA");
  s.seekp(1);
  s.put(0x11);  // overwrite inside
  EXPECT_EQ(Hex(s.Buffer()), "00 11 00 BB AA");
  s.seekp(4);
  s << 0x01020304;  // overwrite past the end
  // The int starts at position 4 of 5 bytes: it replaces AA and adds three more, which makes 8.
  EXPECT_EQ(Hex(s.Buffer()), "00 11 00 BB 04 03 02 01");
  EXPECT_EQ(s.tellp(), 8u);
  EXPECT_EQ(s.tellg(), 0u);  // read and write positions are independent
  // The explicit length is needed because the content starts with a NUL, and str() has to keep
  // embedded NULs.
  EXPECT_EQ(s.str(), std::string("\0\x11\0\xBB\x04\x03\x02\x01", 8));
}

TEST(BinStringStream, FillAndWrite) {
  bin::stringstream s;
  s.fill('x', 0);
  EXPECT_TRUE(s.Buffer().empty());
  // fill returns the stream, so a write can be chained to it.
  s.fill('\x7F', 3).write("ab", 2);
  EXPECT_EQ(Hex(s.Buffer()), "7F 7F 7F 61 62");
  bin::stringstream big;
  big.fill('z', 10000);
  EXPECT_EQ(big.Buffer(), Bytes(10000, 'z'));
}

TEST(BinStringStream, ErrorbitMakesTellgUnknown) {
  bin::stringstream s(Bytes{1, 2});
  s.setstate(bin::ios::errorbit);
  // The failure value is the largest unsigned long, so it must not be used as an offset unchecked.
  EXPECT_EQ(s.tellg(), static_cast<unsigned long>(-1));
  EXPECT_EQ(s.peek(), -1);
  // The 0 looks the same as a real zero byte; good() tells them apart.
  EXPECT_EQ(s.get(), 0);
  s.clear();
  // The position was kept during the error, so reading resumes at the first byte.
  EXPECT_EQ(s.get(), 1);
}

// ---- memory streams ---------------------------------------------------------------

TEST(BinStringStream, UnreadIsTheRestWhileGoodAndReserveKeepsTheBytes) {
  bin::stringstream s(Bytes{1, 2, 3, 4});
  // begin() and end() come from two separate calls, which works because Unread() is a view into
  // the stream's own bytes and not a fresh copy.
  EXPECT_EQ(Bytes(s.Unread().begin(), s.Unread().end()), (Bytes{1, 2, 3, 4}));
  s.ignore(3);
  EXPECT_EQ(Bytes(s.Unread().begin(), s.Unread().end()), (Bytes{4}));
  s.ignore(1);
  EXPECT_TRUE(s.Unread().empty());
  // A failed stream gives nothing.
  s.clear();
  s.seekg(1);
  s.setstate(bin::ios::errorbit);
  EXPECT_TRUE(s.Unread().empty());
  // Nor does a stream that does not know where its bytes end.
  bin::imemstream memory(s.Buffer().data());
  EXPECT_TRUE(memory.Unread().empty());

  bin::stringstream out;
  out << 7;
  out.reserve(1000);
  out.write("ab", 2);
  EXPECT_EQ(out.Buffer(), (Bytes{7, 0, 0, 0, 'a', 'b'}));
  // The argument counts room beyond what is already held: 4 bytes plus 1000 gives 1004. This
  // differs from std::vector::reserve, which takes the total.
  EXPECT_GE(out.Buffer().capacity(), 1004u);
}

// The span stream reads the caller's bytes as a stringstream reads its copy: every read,
// skip, seek and look gives the same value and leaves the same state and position.
TEST(BinSpanStream, ReadsExactlyAsAStringstreamOverACopy) {
  const Bytes bytes = {7, 0, 'a', 'b', 0, 3, 4, 5, 6, 'x', 0, 9};
  using Step = std::function<std::string(bin::istream&)>;
  // Puts all that can be observed into one string, so a single comparison covers value, state,
  // position, remaining size, peek and unread size, and a failure prints them together.
  auto show = [](bin::istream& s, std::string value) {
    return value + " state " + std::to_string(s.rdstate()) + " g " + std::to_string(s.tellg()) + " left " +
           std::to_string(s.RemainingSize()) + " peek " + std::to_string(s.peek()) + " unread " +
           std::to_string(s.Unread().size());
  };
  // The steps depend on each other, each starting where the last one stopped. The first five leave
  // the position at 2, 5, 7, 8 and 11: the short 7, the text "ab", two skipped bytes, the byte 5,
  // then the skipped text 6 'x' NUL. Inserting or moving a step changes what the later ones
  // exercise. Steps after a failure begin with clear(), since otherwise they would do nothing.
  const std::vector<Step> script = {
      [&](bin::istream& s) { short v = 0; s >> v; return show(s, std::to_string(v)); },
      [&](bin::istream& s) { std::string t; s.StringInput(t); return show(s, t); },
      [&](bin::istream& s) { s.ignore(2); return show(s, ""); },
      [&](bin::istream& s) { unsigned char v = 0; s >> v; return show(s, std::to_string(v)); },
      [&](bin::istream& s) { s.ignore_string(); return show(s, ""); },
      [&](bin::istream& s) { s.seekg(11); return show(s, ""); },
      [&](bin::istream& s) { unsigned char v = 0; s >> v; return show(s, std::to_string(v)); },
      [&](bin::istream& s) { int v = 0; s >> v; return show(s, std::to_string(v)); },  // past the end
      [&](bin::istream& s) { s.clear(); s.seekg(40); return show(s, ""); },          // beyond the bytes
      [&](bin::istream& s) { s.clear(); s.seekg(9); std::string t; s.StringInput(t); return show(s, t); },
      [&](bin::istream& s) { s.clear(); s.seekg(11); s.ignore_string(); return show(s, ""); },  // no NUL left
      [&](bin::istream& s) { s.clear(); s.seekg(0); s.ignore(100); return show(s, ""); },
  };
  // The braces matter: with round ones, copy(Bytes(bytes)) would declare a function.
  bin::stringstream copy{Bytes(bytes)};
  bin::ispanstream span(bytes);
  for (std::size_t i = 0; i < script.size(); ++i) EXPECT_EQ(script[i](span), script[i](copy)) << "step " << i;
  // Nothing was copied: the stream reads where the bytes are.
  bin::ispanstream again(bytes);
  // Equal addresses also mean that the vector must outlive the stream and not reallocate while it
  // is in use.
  EXPECT_EQ(again.Unread().data(), bytes.data());
  bin::ispanstream none(std::span<const unsigned char>{});
  unsigned char v = 0;
  none >> v;
  EXPECT_FALSE(none.good());
}

TEST(BinStream, TextConversionsOfTheWideTextOperators) {
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows; "\x9Fe" would be one oversized character.
  EXPECT_EQ(bin::DecodeText("Gr\xC3\xBC\xC3\x9F" "e", win::gcEncodingUtf8), L"Gr\u00FC\u00DFe");
  EXPECT_EQ(bin::DecodeText("\xFC", win::gcEncodingWindowsLatin1), L"\u00FC");
  // One bad sequence empties the whole result, including the valid "bad " in front of it.
  EXPECT_EQ(bin::DecodeText("bad \xC3\x28", win::gcEncodingUtf8), L"");
  EXPECT_EQ(bin::EncodeText(L"Gr\u00FC\u00DFe", win::gcEncodingUtf8), "Gr\xC3\xBC\xC3\x9F" "e");
  // The text ends at its first NUL, as the operator writes it.
  EXPECT_EQ(bin::EncodeText(std::wstring(L"ab\0cd", 5), win::gcEncodingUtf8), "ab");
}

// The plain form writes exactly EncodeText's bytes where it applies (7-bit text up to the
// first NUL, in an encoding that narrows such text to itself), and refuses everything else;
// EncodeText and the wide-text operator agree with it either way.
TEST(BinStream, PlainTextEncodingIsEncodeTextsForm) {
  struct Case {
    std::wstring text;
    unsigned int encoding;
    // Whether EncodePlainText accepts the text. The limit lies between 0x7F, which is taken, and
    // 0x80, which is refused and becomes C2 80 by the general way.
    bool plain;
    // The encoded text without the closing NUL that the stream operator adds.
    std::string bytes;
  };
  std::wstring const longText(300, L'a');
  std::vector<Case> const cases = {
      {L"", win::gcEncodingUtf8, true, ""},
      {L"Morning Ride", win::gcEncodingUtf8, true, "Morning Ride"},
      {L"Morning Ride", win::gcEncodingAscii, true, "Morning Ride"},
      {std::wstring(L"ab\0cd", 5), win::gcEncodingUtf8, true, "ab"},
      // A non-ASCII letter after the first NUL is cut off with the rest.
      {std::wstring(L"ab\0\u00E9", 4), win::gcEncodingUtf8, true, "ab"},
      {std::wstring(L"\0ab", 3), win::gcEncodingUtf8, true, ""},
      {L"\x7F", win::gcEncodingUtf8, true, "\x7F"},
      {longText, win::gcEncodingUtf8, true, std::string(300, 'a')},
      {L"\x80", win::gcEncodingUtf8, false, "\xC2\x80"},
      {L"Caf\u00E9", win::gcEncodingUtf8, false, "Caf\xC3\xA9"},
      {std::wstring(L"\u00E9\0x", 3), win::gcEncodingUtf8, false, "\xC3\xA9"},
      {longText + L"\u65E5", win::gcEncodingUtf8, false, std::string(300, 'a') + "\xE6\x97\xA5"},
      // An encoding that does not narrow 7-bit text by itself goes through its converter.
      {L"Morning Ride", win::gcEncodingWindowsLatin1, false, "Morning Ride"},
      {L"Caf\u00E9", win::gcEncodingWindowsLatin1, false, "Caf\xE9"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case of " << c.text.size() << " characters, encoding " << c.encoding);
    // One byte per character is enough room, as plain text narrows one to one and may end earlier
    // at a NUL. The '#' fill shows up if fewer bytes are written than reported.
    std::string to(c.text.size(), '#');
    std::size_t const size = bin::EncodePlainText(c.text, c.encoding, reinterpret_cast<unsigned char*>(to.data()));
    if (c.plain) {
      ASSERT_EQ(size, c.bytes.size());
      EXPECT_EQ(to.substr(0, size), c.bytes);
    } else {
      // Refusal needs a value of its own, because 0 is a valid result: an empty text and one that
      // starts with NUL both give it. The buffer is not looked at after a refusal.
      EXPECT_EQ(size, std::wstring_view::npos);
    }
    EXPECT_EQ(bin::EncodeText(c.text, c.encoding), c.bytes);
    bin::stringstream out;
    out.encodingp(c.encoding);
    out << c.text;
    std::string const written(out.Buffer().begin(), out.Buffer().end());
    EXPECT_EQ(written, c.bytes + std::string(1, '\0'));
  }
}

TEST(BinMemStream, ReadsWithoutBoundsAndKeepsNoEndState) {
  const Bytes bytes = {0x61, 0x62, 0x00, 0x10, 0x20, 0x30};
  bin::imemstream in(bytes.data());
  // The largest unsigned long stands for an unknown size here, so it cannot serve as a length.
  EXPECT_EQ(in.RemainingSize(), static_cast<unsigned long>(-1));
  EXPECT_EQ(in.peek(), 0x61);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(in.tellg(), 3u);
  char buf[3];
  // The stream cannot shorten this request: positions 3 to 5 are the last of the array, and
  // staying inside it is up to the caller.
  in.read(buf, 3);  // the full count
  EXPECT_EQ(in.gcount(), 3u);
  EXPECT_EQ(in.rdstate(), 0u);  // no end detection over memory
  // Works without a clear(), unlike on a stringstream, because reading the last byte set no
  // endbit.
  in.seekg(0);
  in.ignore_string();
  EXPECT_EQ(in.tellg(), 3u);
  in.ignore(2);
  EXPECT_EQ(in.get(), 0x30);

  in.setstate(bin::ios::endbit);
  // An endbit set by hand is respected, even though the stream does not set it by reading.
  EXPECT_EQ(in.peek(), -1);
  in.setstate(bin::ios::overrunbit);
  in.seekg(0);  // inert while not good
  EXPECT_EQ(in.tellg(), 6u);
}

TEST(BinMemStream, WritesAtThePosition) {
  Bytes mem(6, 0xEE);
  bin::omemstream out(mem.data());
  out << static_cast<unsigned short>(0x0102);
  out.seekp(4);
  out.put(0x55);
  EXPECT_EQ(out.tellp(), 5u);
  // The seek skips bytes 2 and 3 without touching them, so they keep their EE; there is no zero
  // padding over memory.
  EXPECT_EQ(Hex(mem), "02 01 EE EE 55 EE");
}

// ---- records ----------------------------------------------------------------------

TEST(BinRecord, RecordLayoutAndStateAfterWriting) {
  bin::record_t record('D');
  record << static_cast<unsigned short>(102);
  bin::stringstream out;
  out << record;
  // Four bytes of payload length, the type byte, then the payload: 2, 'D' (44) and 102 (66 00).
  // The length leaves out the five bytes in front of the payload.
  EXPECT_EQ(Hex(out.Buffer()), "02 00 00 00 44 66 00");
  EXPECT_EQ(record.tellg(), 2u);
  // Writing a record out uses it up: its read position is at the end and its write position back
  // at 0, so a further << would overwrite the payload from the front.
  EXPECT_EQ(record.tellp(), 0u);
  EXPECT_EQ(record.rdstate(), 0u);

  bin::record_t back('?');
  // Set on the source before the record is read, because the record takes over the source's decode
  // setting; the checks below rely on that.
  out.encodingg(win::Utf8Encoding());
  out >> back;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(back.type(), 'D');
  EXPECT_EQ(back.tellg(), 0u);
  EXPECT_EQ(back.tellp(), 2u);
  ASSERT_TRUE(back.encodingg().IsKnown());
  EXPECT_EQ(back.encodingg().Value(), win::Utf8Encoding());
  unsigned short version = 0;
  back >> version;
  EXPECT_EQ(version, 102);
  EXPECT_EQ(back.rdstate(), bin::ios::endbit);
}

TEST(BinRecord, TextRecordGoldenBytes) {
  // An 'A' record holding a u16 and an ASCII text, after a 'D' record.
  bin::record_t d('D'), a('A');
  d << static_cast<unsigned short>(109);
  // The encoding is set on the record, not on the output stream: the text becomes bytes when it
  // enters the record, and those bytes are then copied as they are.
  a.encodingp(win::AsciiEncoding());
  a << static_cast<unsigned short>(412) << std::wstring(L"ci");
  bin::stringstream out;
  out << d << a;
  // The second length is 5: two bytes for 412 (0x019C, so 9C 01) and three for "ci" with its NUL.
  EXPECT_EQ(Hex(out.Buffer()), "02 00 00 00 44 6D 00 05 00 00 00 41 9C 01 63 69 00");
}

TEST(BinRecord, EmptyRecordIsFiveBytesAndReadsBackEmpty) {
  bin::record_t record('X');
  bin::stringstream out;
  out << record;
  EXPECT_EQ(Hex(out.Buffer()), "00 00 00 00 58");

  // Reading an empty record into a used one leaves no stale payload behind.
  bin::record_t back('?');
  // Gives the record four bytes that the empty one read next has to remove.
  back << 12345;
  out >> back;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(back.type(), 'X');
  EXPECT_TRUE(back.Buffer().empty());
  EXPECT_EQ(back.RemainingSize(), 0u);
}

TEST(BinRecord, OldRecordLayoutAndLimit) {
  bin::oldrecord_t record('T');
  record << std::string("a");
  bin::stringstream out;
  out << record;
  // The old layout puts the type first and has a two-byte length: 54, then 02 00, then "a" and its
  // NUL.
  EXPECT_EQ(Hex(out.Buffer()), "54 02 00 61 00");
  EXPECT_EQ(record.tellg(), 2u);
  EXPECT_EQ(record.tellp(), 2u);  // unchanged by writing

  bin::oldrecord_t back('?');
  out >> back;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(back.type(), 'T');
  EXPECT_EQ(back.tellp(), 2u);
  std::string text;
  back >> text;
  EXPECT_EQ(text, "a");

  bin::oldrecord_t full('F');
  // 65535 is the largest length that fits in two bytes, FF FF.
  full.fill('\x01', 65535);
  bin::stringstream big;
  big << full;
  EXPECT_EQ(big.Buffer().size(), 3u + 65535u);
  EXPECT_EQ(Hex(Bytes(big.Buffer().begin(), big.Buffer().begin() + 4)), "46 FF FF 01");

  bin::oldrecord_t over('O');
  over.fill('\x01', 65536);
  bin::stringstream none;
  EXPECT_THROW(none << over, base::except::OutOfRange_t);
  // The size is checked before anything is written, so a rejected record leaves no partial header
  // in the output.
  EXPECT_TRUE(none.Buffer().empty());
}

TEST(BinRecord, OldRecordReadKeepsTheReadPosition) {
  bin::stringstream in(Bytes{0x54, 0x03, 0x00, 0x01, 0x02, 0x03});
  bin::oldrecord_t record('?');
  record.fill('\0', 2);
  // The new payload 01 02 03 replaces the two zeros, but the position stays at 1, so the next
  // get() gives 2. Whoever reuses such a record has to rewind it to read from the start.
  record.get();  // read position 1
  in >> record;
  EXPECT_EQ(record.tellg(), 1u);
  EXPECT_EQ(record.get(), 2);
}

TEST(BinRecord, DamagedSources) {
  struct Case {
    const char* name;
    Bytes bytes;
    uint32_t sourceState;
    char type;         // the record's type afterwards
    size_t payload;    // bytes held by the record afterwards
  };
  // Overrunbit alone means that not even the length was complete. Errorbit is added once the
  // length was read but the type or part of the payload is missing. A cut payload still changes
  // the record: it takes the new type and the bytes that were there, 3 of the 10 announced in the
  // third case.
  const std::vector<Case> cases = {
      {"ends inside the length", {0x05, 0x00}, bin::ios::overrunbit, '?', 3},
      {"ends before the type", {0x05, 0x00, 0x00, 0x00}, bin::ios::endbit | bin::ios::overrunbit | bin::ios::errorbit,
       '?', 3},
      {"payload cut short", {0x0A, 0x00, 0x00, 0x00, 0x52, 0x01, 0x02, 0x03},
       bin::ios::endbit | bin::ios::errorbit, 'R', 3},
      // A corrupt length never sizes the buffer beyond the data that is there.
      {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 0x52, 0x01, 0x02}, bin::ios::endbit | bin::ios::errorbit, 'R', 2},
      {"whole", {0x01, 0x00, 0x00, 0x00, 0x52, 0x07}, bin::ios::endbit, 'R', 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bin::stringstream in(c.bytes);
    bin::record_t record('?');
    // An untouched record and the cut payload both end with three bytes; the type, '?' or 'R',
    // tells them apart.
    record << std::string("ab");  // three bytes that an untouched record keeps
    in >> record;
    EXPECT_EQ(in.rdstate(), c.sourceState);
    EXPECT_EQ(record.type(), c.type);
    EXPECT_EQ(record.Buffer().size(), c.payload);
  }

  bin::stringstream noType(Bytes{});
  bin::oldrecord_t a('?');
  noType >> a;
  // No type byte at all looks like a normal end of data and gives no errorbit. With a type but
  // half a length, as below, errorbit is set and the record keeps its old type.
  EXPECT_EQ(noType.rdstate(), bin::ios::overrunbit);
  bin::stringstream shortLength(Bytes{0x54, 0x01});
  shortLength >> a;
  EXPECT_EQ(shortLength.rdstate(), bin::ios::overrunbit | bin::ios::errorbit);
  EXPECT_EQ(a.type(), '?');
  bin::stringstream shortPayload(Bytes{0x54, 0xFF, 0xFF, 0x09});
  shortPayload >> a;
  EXPECT_EQ(shortPayload.rdstate(), bin::ios::endbit | bin::ios::errorbit);
  // 65535 bytes were announced and one was there; that one is kept.
  EXPECT_EQ(Hex(a.Buffer()), "09");
}

TEST(BinRecord, RecordsInARowAndTheLoopEnd) {
  bin::stringstream file;
  for (char t : {'W', 'R', 'T'}) {
    bin::record_t r(t);
    r << static_cast<int>(t);
    file << r;
  }
  // One byte is too short for a length, so the read fails with overrunbit but without errorbit,
  // which is what the last check relies on.
  file.put(0x01);  // one stray byte: ends the loop like a clean end
  std::string types;
  for (;;) {
    bin::record_t r('?');
    file >> r;
    // Checked after the read and before the record is used. A record that ends with the last byte
    // of a stream sets just endbit, so good() still lets it through.
    if (!file.good()) break;
    int v = 0;
    r >> v;
    EXPECT_EQ(v, r.type());
    types += r.type();
  }
  EXPECT_EQ(types, "WRT");
  EXPECT_EQ(file.rdstate() & bin::ios::errorbit, 0u);
}

// ---- iterator ---------------------------------------------------------------------

TEST(BinIterator, DeliversEveryValueThenEqualsTheEnd) {
  bin::stringstream s(Bytes{1, 0, 2, 0, 3, 0});
  // The braces on the end iterator keep this a variable; with round ones the line could be read as
  // a function declaration.
  std::vector<short> values(bin::istream_iterator<short>(s), bin::istream_iterator<short>{});
  EXPECT_EQ(values, (std::vector<short>{1, 2, 3}));

  EXPECT_TRUE(bin::istream_iterator<short>{} == bin::istream_iterator<short>{});
  bin::stringstream t(Bytes{1, 0});
  bin::istream_iterator<short> a(t), b(t);
  // Not equal although both are on one stream; standard stream iterators would compare equal here,
  // so equality is useful just for finding the end.
  EXPECT_FALSE(a == b);

  // Damaged data (an odd byte at the end) ends the loop instead of spinning.
  bin::stringstream odd(Bytes{1, 0, 2});
  size_t steps = 0;
  // The limit of 10 turns a loop that would not end into a failed check. The stray byte costs one
  // step beyond the whole short, so on damaged data a loop can run once more than there are
  // values.
  for (bin::istream_iterator<short> it(odd), end; it != end && steps < 10; ++it) ++steps;
  EXPECT_EQ(steps, 2u);
  EXPECT_FALSE(odd.good());
}

}  // namespace bin_streamtest
