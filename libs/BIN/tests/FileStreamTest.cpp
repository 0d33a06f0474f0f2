/*
 * Checks the file-backed streams against real files in a temporary folder, with an in-memory
 * stream or a plain byte vector as the reference. Several tests drive an ifstream and a reading
 * fstream through the same istream pointer, so both must give the same values, positions and
 * flags; the zero-byte test pins down where they differ. Written files are read back only after
 * the writing stream has been closed, by close() or by the end of its scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BASE_FsPath.h"
#include "BIN_FileStream.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"

namespace bin_filestreamtest {

using Bytes = std::vector<unsigned char>;
// Open-mode bits for bin::fstream, combined with |.
constexpr unsigned int kIn = 0x08, kOut = 0x10, kApp = 0x01, kAte = 0x02, kBinary = 0x04, kTrunc = 0x20;

class BinFileStream : public tlx::test::TempFolderTest_t {
 protected:
  BinFileStream() : TempFolderTest_t("bin_fs_") {}

  // Gives 3, 10, 17, 24 and so on, modulo 256. As 7 is odd, the values repeat only after 256
  // bytes, so a read from a slightly wrong position shows up as a wrong value.
  static Bytes Count(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + 3);
    return b;
  }
};

// Writes the same mixture of values to any output stream.
void WriteValues(bin::ostream& out) {
  // The encoding has to be set before the wide text below is written, or the operator's assertion
  // fails.
  out.encodingp(win::Utf8Encoding());
  bin::record_t rec('R');
  rec << static_cast<unsigned short>(513) << std::string("inner");
  // The unsigned long long needs 48 bits, so it would show a cut to 32, while -1L goes out as four
  // FF bytes and four zero bytes.
  out << true << static_cast<short>(-2) << 0x12345678 << 0xFFFFFFFFFFFFull << 3.25 << -1L
      << std::string("narrow") << std::wstring(L"wïde") << rec;
}

// The bytes carry no type marks, so the reads must follow the order of WriteValues exactly. The
// data must also stop right after the record, since eof() is expected together with good().
void ReadAndCheckValues(bin::istream& in) {
  in.encodingg(win::Utf8Encoding());
  bool b = false;
  short s = 0;
  int i = 0;
  unsigned long long u = 0;
  double d = 0;
  long l = 0;
  std::string n;
  std::wstring w;
  // The type given here is a placeholder that the read must replace with 'R'.
  bin::record_t rec('?');
  in >> b >> s >> i >> u >> d >> l >> n >> w >> rec;
  EXPECT_TRUE(in.good());
  EXPECT_TRUE(in.eof());
  EXPECT_TRUE(b);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(i, 0x12345678);
  EXPECT_EQ(u, 0xFFFFFFFFFFFFull);
  EXPECT_EQ(d, 3.25);
  EXPECT_EQ(l, 0xFFFFFFFFL);  // the long form keeps the low 32 bits
  EXPECT_EQ(n, "narrow");
  EXPECT_EQ(w, L"wïde");
  EXPECT_EQ(rec.type(), 'R');
  unsigned short v = 0;
  std::string inner;
  rec >> v >> inner;
  EXPECT_EQ(v, 513);
  EXPECT_EQ(inner, "inner");
}

TEST_F(BinFileStream, TypedValuesRoundTripThroughAFile) {
  bin::stringstream memory;
  WriteValues(memory);
  {
    bin::ofstream out(PathOf("v.bin"));
    WriteValues(out);
    EXPECT_TRUE(out.good());
  }
  // The file holds exactly the bytes of the memory stream.
  EXPECT_EQ(ReadFile("v.bin"), memory.Buffer());

  bin::ifstream in(PathOf("v.bin"));
  EXPECT_EQ(in.size(), memory.Buffer().size());
  ReadAndCheckValues(in);

  bin::fstream io(PathOf("v.bin"), kIn | kBinary);
  ReadAndCheckValues(io);

  // Reading needs no seek after the writes, because the read position is separate and still 0. A
  // newly created file starts with endbit set, which the writes must take off for the reads to
  // work.
  bin::fstream rw(PathOf("w.bin"), kIn | kOut | kTrunc);
  WriteValues(rw);
  EXPECT_TRUE(rw.good());
  ReadAndCheckValues(rw);
  rw.close();
  EXPECT_EQ(ReadFile("w.bin"), memory.Buffer());
}

TEST_F(BinFileStream, IfstreamOpening) {
  bin::ifstream missing(PathOf("missing"));
  EXPECT_EQ(missing.rdstate(), bin::ios::errorbit);
  bin::ifstream folder(base::file::WidePath(mFolder));
  EXPECT_EQ(folder.rdstate(), bin::ios::errorbit);
  // An empty file opens successfully but already stands at its end, so a caller has to test good()
  // and not compare rdstate() with 0.
  bin::ifstream empty(MakeFile("empty", {}));
  EXPECT_EQ(empty.rdstate(), bin::ios::endbit);
  EXPECT_TRUE(empty.good());
  empty.close();
  EXPECT_EQ(empty.rdstate(), 0u);
  EXPECT_EQ(empty.size(), 0u);
  missing.open(MakeFile("ten", Count(10)));  // the failure stays until cleared
  EXPECT_EQ(missing.rdstate(), bin::ios::errorbit);
  missing.clear();
  missing.open(PathOf("ten"));
  EXPECT_EQ(missing.rdstate(), 0u);
  EXPECT_EQ(missing.size(), 10u);
}

TEST_F(BinFileStream, ReadingToTheEndAndPastIt) {
  Bytes content = Count(12);
  MakeFile("a", content);
  bin::ifstream in(PathOf("a"));
  bin::fstream io(PathOf("a"), kIn);
  for (bin::istream* s : std::vector<bin::istream*>{&in, &io}) {
    unsigned int a = 0, b = 0, last = 0;
    *s >> a >> b >> last;
    EXPECT_TRUE(s->good());
    EXPECT_TRUE(s->eof());
    EXPECT_EQ(last, 0x5049423Bu);  // bytes 8 to 11: 3B 42 49 50
    EXPECT_EQ(s->RemainingSize(), 0u);
    char buf[10];
    // read() asks for min(10, 0) = 0 bytes, but with endbit already set even a read of nothing
    // overruns.
    s->read(buf, 10);
    EXPECT_FALSE(s->good());
    EXPECT_TRUE(s->rdstate() & bin::ios::overrunbit);
  }
}

TEST_F(BinFileStream, ZeroByteReads) {
  MakeFile("a", Count(4));
  bin::ifstream in(PathOf("a"));
  // An ifstream refuses a zero-byte read even at the start of a file with 4 bytes, whereas the
  // fstream below accepts one until endbit is set. Code written for any istream should not issue
  // such reads.
  in.BinInput(nullptr, 0);
  EXPECT_EQ(in.rdstate(), bin::ios::overrunbit);

  bin::fstream io(PathOf("a"), kIn);
  io.BinInput(nullptr, 0);
  EXPECT_EQ(io.rdstate(), 0u);
  unsigned int v = 0;
  io >> v;
  EXPECT_EQ(io.rdstate(), bin::ios::endbit);
  io.BinInput(nullptr, 0);  // at the end even nothing is too much
  EXPECT_TRUE(io.rdstate() & bin::ios::overrunbit);

  // Opened at the end, the read position is the size without endbit; a read that finds
  // nothing left succeeds and leaves the stream at its end.
  bin::fstream atEnd(PathOf("a"), kIn | kOut | kAte);
  ASSERT_EQ(atEnd.rdstate(), 0u);
  char buf[10];
  atEnd.read(buf, sizeof buf);
  EXPECT_EQ(atEnd.gcount(), 0u);
  EXPECT_EQ(atEnd.rdstate(), bin::ios::endbit);
}

TEST_F(BinFileStream, Strings) {
  Bytes text = {'a', 'b', 0, 'c', 0};
  MakeFile("s", text);
  MakeFile("open", {'x', 'y'});
  MakeFile("skip", {'a', 0, 'b', 'c', 0, 'd'});
  {
    bin::ifstream in(PathOf("s"));
    bin::fstream io(PathOf("s"), kIn);
    for (bin::istream* s : std::vector<bin::istream*>{&in, &io}) {
      std::string a, b;
      *s >> a;
      EXPECT_EQ(s->rdstate(), 0u);
      *s >> b;
      EXPECT_EQ(a, "ab");
      EXPECT_EQ(b, "c");
      EXPECT_EQ(s->rdstate(), bin::ios::endbit);  // the NUL was the last byte
      *s >> b;
      EXPECT_TRUE(s->rdstate() & bin::ios::overrunbit);
    }
  }
  {
    bin::ifstream in(PathOf("open"));
    bin::fstream io(PathOf("open"), kIn);
    for (bin::istream* s : std::vector<bin::istream*>{&in, &io}) {
      // The preset value proves that a failed read leaves the target alone.
      std::string a = "keep";
      *s >> a;
      EXPECT_TRUE(s->rdstate() & bin::ios::overrunbit);  // no NUL before the end
      EXPECT_EQ(a, "keep");
    }
  }
  {
    bin::ifstream in(PathOf("skip"));
    bin::fstream io(PathOf("skip"), kIn);
    for (bin::istream* s : std::vector<bin::istream*>{&in, &io}) {
      // The NULs at 1 and 4 take the position to 2 and then 5, where only 'd' is left and a third
      // skip finds no NUL.
      s->ignore_string();
      s->ignore_string();
      EXPECT_EQ(s->tellg(), 5u);
      EXPECT_EQ(s->peek(), 'd');
      EXPECT_EQ(s->tellg(), 5u);
      s->ignore_string();
      EXPECT_TRUE(s->rdstate() & bin::ios::overrunbit);
      EXPECT_EQ(s->peek(), -1);
      // File streams lose the position on an overrun; the in-memory streams report all bits set
      // only for errorbit and still tell it here.
      EXPECT_EQ(s->tellg(), ~0UL);
    }
  }
}

TEST_F(BinFileStream, SeekIgnoreAndPeek) {
  MakeFile("a", Count(10));
  bin::ifstream in(PathOf("a"));
  bin::fstream io(PathOf("a"), kIn);
  for (bin::istream* s : std::vector<bin::istream*>{&in, &io}) {
    s->ignore(4);
    EXPECT_EQ(s->tellg(), 4u);
    EXPECT_EQ(s->RemainingSize(), 6u);
    EXPECT_EQ(s->peek(), Count(10)[4]);
    s->ignore(100);  // stops at the end
    EXPECT_EQ(s->rdstate(), bin::ios::endbit);
    EXPECT_EQ(s->tellg(), 10u);
    EXPECT_EQ(s->peek(), -1);  // endbit counts as a flag here
    // The in-memory streams differ here as well: their seekg leaves endbit set until clear().
    s->seekg(3);  // leaving the end clears endbit
    EXPECT_EQ(s->rdstate(), 0u);
    EXPECT_EQ(s->get(), Count(10)[3]);
    // Seeking to exactly the size is allowed and sets endbit at once, so the skip that follows
    // overruns instead of stopping quietly at the end.
    s->seekg(10);
    EXPECT_EQ(s->rdstate(), bin::ios::endbit);
    s->ignore(1);
    EXPECT_TRUE(s->rdstate() & bin::ios::overrunbit);
    // Without clear() the overrun would turn the next seek into a no-op, and the check would pass
    // on the old flag.
    s->clear();
    s->seekg(11);
    EXPECT_TRUE(s->rdstate() & bin::ios::overrunbit);
  }
}

// Shows which mode combinations open what: append alone is refused, read with write needs an
// existing file, and truncation creates a missing one.
TEST_F(BinFileStream, FstreamOpenModes) {
  MakeFile("hundred", Count(100));
  // Opening at the end moves both positions to 100 but sets no endbit, unlike a seek there.
  bin::fstream ate(PathOf("hundred"), kIn | kOut | kAte);
  EXPECT_EQ(ate.tellg(), 100u);
  EXPECT_EQ(ate.tellp(), 100u);
  EXPECT_EQ(ate.rdstate(), 0u);

  bin::fstream readOnly(PathOf("hundred"), kIn | kBinary);
  EXPECT_TRUE(readOnly.isopen());
  readOnly << 1;  // mode read: the write fails
  EXPECT_TRUE(readOnly.rdstate() & bin::ios::errorbit);

  bin::fstream appOnly(PathOf("hundred"), kApp);
  EXPECT_EQ(appOnly.rdstate(), bin::ios::errorbit);
  EXPECT_FALSE(appOnly.isopen());

  bin::fstream missing(PathOf("none"), kIn | kOut);
  EXPECT_EQ(missing.rdstate(), bin::ios::errorbit);

  bin::fstream created(PathOf("new"), kIn | kOut | kTrunc);
  EXPECT_EQ(created.rdstate(), bin::ios::endbit);
  EXPECT_EQ(created.size(), 0u);

  {
    // The write lands after the 100 existing bytes without any seek, giving 101.
    bin::fstream append(PathOf("hundred"), kOut | kApp);
    append << static_cast<unsigned char>(0xEE);
  }
  Bytes disk = ReadFile("hundred");
  ASSERT_EQ(disk.size(), 101u);
  EXPECT_EQ(disk.back(), 0xEE);
  {
    // Opening alone empties the file; nothing is written before the check on disk.
    bin::fstream trunc(PathOf("hundred"), kOut | kTrunc);
    EXPECT_EQ(trunc.size(), 0u);
  }
  EXPECT_TRUE(ReadFile("hundred").empty());
}

TEST_F(BinFileStream, RelativeSeeks) {
  MakeFile("a", Count(40));
  bin::fstream io(PathOf("a"), kIn | kOut);
  io.seekp(20);
  // 20 - 4 = 16 for the write position only; the read position stays 0.
  io.seekp(-4, std::ios_base::cur);
  EXPECT_EQ(io.tellp(), 16u);
  EXPECT_EQ(io.tellg(), 0u);
  io.seekg(-10, std::ios_base::end);
  EXPECT_EQ(io.tellg(), 30u);
  io.seekg(5, std::ios_base::beg);
  EXPECT_EQ(io.tellg(), 5u);
  // 5 - 6 would be -1, which must be caught as an overrun and not wrap to a huge unsigned
  // position.
  io.seekg(-6, std::ios_base::cur);  // before the start
  EXPECT_TRUE(io.rdstate() & bin::ios::overrunbit);

  bin::ofstream out(PathOf("o"));
  out.write(Count(10).data(), 10);
  out.seekp(-3, std::ios_base::end);
  EXPECT_EQ(out.tellp(), 7u);
  // The target is 11 in a file of 10 bytes. An ofstream refuses to seek past its end, where a
  // stringstream's seekp would grow the vector with zeros.
  out.seekp(1, std::ios_base::end);
  EXPECT_TRUE(out.rdstate() & bin::ios::overrunbit);
  EXPECT_EQ(out.tellp(), ~0UL);
}

TEST_F(BinFileStream, ExpandAppendsAndKeepsThePosition) {
  {
    bin::ofstream out(PathOf("e"));
    out.write(Count(10).data(), 10);
    out.seekp(4);
    // The three bytes go to the end of the file, at 10 to 12, although the write position is 4.
    out.expand(3, 0xFF);
    EXPECT_EQ(out.tellp(), 4u);
    out.put(0xAA);  // the next write lands at 4
  }
  Bytes disk = ReadFile("e");
  Bytes expected = Count(10);
  expected[4] = 0xAA;
  expected.insert(expected.end(), {0xFF, 0xFF, 0xFF});
  EXPECT_EQ(disk, expected);

  bin::fstream io(PathOf("e"), kIn | kOut);
  // The file is now 13 bytes long, so this puts the read position exactly at its end. After the
  // expansion to 15, the two new bytes are what the next read finds.
  io.ignore(13);
  EXPECT_TRUE(io.eof());
  io.seekp(2);
  io.expand(2, 0x11);
  EXPECT_FALSE(io.eof());  // the file grew past the read position
  EXPECT_EQ(io.tellp(), 2u);
  unsigned short tail = 0;
  io >> tail;
  EXPECT_EQ(tail, 0x1111);
  EXPECT_TRUE(io.eof());
}

TEST_F(BinFileStream, ReadsSeeEarlierWritesOfTheSameFstream) {
  MakeFile("rw", Count(3000));
  bin::fstream io(PathOf("rw"), kIn | kOut);
  unsigned char first = 0;
  io >> first;  // loads the read buffer
  io.seekp(1);
  // Overwrites bytes 1 to 4, which the read buffer may already hold; the read position is 1, so
  // the next read must deliver the new bytes and not the buffered ones.
  io << 0xCAFEBABEu;
  unsigned int v = 0;
  io >> v;
  EXPECT_EQ(v, 0xCAFEBABEu);
  io.seekp(3000);
  io << 0x01020304u;  // grows the file
  EXPECT_EQ(io.size(), 3004u);
  Bytes big(2000);
  io.seekg(1004);
  // The range 1004 to 3003 covers the last 1996 original bytes and the four just appended, whose
  // first is the low byte 04.
  io.read(reinterpret_cast<char*>(big.data()), 2000);  // straight from the file
  EXPECT_TRUE(io.good());
  EXPECT_TRUE(io.eof());
  Bytes original = Count(3000);
  EXPECT_EQ(Bytes(big.begin(), big.begin() + 1996), Bytes(original.begin() + 1004, original.end()));
  EXPECT_EQ(big[1996], 0x04);
}

// Random reads and writes of an fstream against a plain byte vector.
TEST_F(BinFileStream, FstreamMatchesAModelUnderRandomUse) {
  Bytes model = Count(5000);
  MakeFile("m", model);
  bin::fstream io(PathOf("m"), kIn | kOut);
  // The fixed seed makes each run take the same steps, so a failing step can be repeated.
  std::mt19937 rng(7);
  for (int step = 0; step < 3000; ++step) {
    // A read past the end in the step before leaves overrunbit set, which would block this step's
    // seek.
    io.clear();
    // The position may equal the size, so writes can extend the file but never leave a gap in it.
    unsigned long pos = rng() % (model.size() + 1);
    // Each 20th step moves 1024 to 2523 bytes and the others 1 to 12, mixing large transfers with
    // small ones on the same stream.
    unsigned long n = (step % 20 == 0) ? 1024 + rng() % 1500 : 1 + rng() % 12;
    if (rng() % 4 == 0) {
      Bytes data(n);
      for (auto& b : data) b = static_cast<unsigned char>(rng());
      io.seekp(pos);
      io.write(data.data(), n);
      ASSERT_TRUE(io.good());
      if (pos + n > model.size()) model.resize(pos + n);
      std::copy(data.begin(), data.end(), model.begin() + pos);
      ASSERT_EQ(io.size(), model.size());
    } else {
      io.seekg(pos);
      Bytes got(n, 0);
      io.BinInput(got.data(), n);
      if (pos + n > model.size()) {
        ASSERT_TRUE(io.rdstate() & bin::ios::overrunbit);
      } else {
        ASSERT_TRUE(io.good()) << step;
        ASSERT_EQ(got, Bytes(model.begin() + pos, model.begin() + pos + n)) << step;
        ASSERT_EQ(io.tellg(), pos + n);
      }
    }
  }
  io.close();
  EXPECT_EQ(ReadFile("m"), model);
}

TEST_F(BinFileStream, FileCutShortWhileOpenGivesAnErrorNotGarbage) {
  MakeFile("cut", Count(100000));
  bin::ifstream in(PathOf("cut"));
  bin::fstream io(PathOf("cut"), kIn);
  // The 200 bytes at 1000 lie inside the size the file had on opening but beyond the 100 bytes
  // left. The failure must show as errorbit, since the file itself no longer delivers.
  std::filesystem::resize_file(mFolder / "cut", 100);
  Bytes buf(200);
  in.seekg(1000);
  io.seekg(1000);
  in.BinInput(buf.data(), 200);
  EXPECT_TRUE(in.rdstate() & bin::ios::errorbit);
  io.BinInput(buf.data(), 200);
  EXPECT_TRUE(io.rdstate() & bin::ios::errorbit);
}

// On Linux, /dev/full opens normally but fails each write for lack of space. A writer that must
// know its bytes arrived has to call close() and then test the state, as a destructor has no way
// to report it.
TEST_F(BinFileStream, CloseReportsBytesThatCouldNotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  bin::ofstream out(L"/dev/full");
  ASSERT_TRUE(out.good());
  out << 12345;
  out.close();
  EXPECT_EQ(out.rdstate(), bin::ios::errorbit);
}

TEST_F(BinFileStream, ClosedStreamsDoNothing) {
  bin::ifstream in;
  bin::ofstream out;
  bin::fstream io;
  int v = 7;
  in >> v;
  EXPECT_EQ(in.rdstate(), bin::ios::overrunbit);
  EXPECT_EQ(in.tellg(), ~0UL);
  EXPECT_EQ(in.RemainingSize(), 0u);
  // With no file open a write is dropped and sets no flag, so good() does not tell that a file is
  // open; isopen() does.
  out << v;
  EXPECT_EQ(out.rdstate(), 0u);
  EXPECT_EQ(out.tellp(), ~0UL);
  io << v;
  EXPECT_EQ(io.rdstate(), 0u);
  io >> v;  // a read from no file must not deliver a value
  EXPECT_EQ(io.rdstate(), bin::ios::overrunbit);
  EXPECT_EQ(v, 7);
  // Clearing lets the text read be judged by itself, not stopped by the flag of the read before.
  io.clear();
  std::string text = "keep";
  io >> text;
  EXPECT_EQ(io.rdstate(), bin::ios::overrunbit);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(io.size(), 0u);
  EXPECT_FALSE(io.isopen());
}

}  // namespace bin_filestreamtest
