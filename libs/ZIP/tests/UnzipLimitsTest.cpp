// Hostile archives: bounds on what an extraction may produce, checked while reading, and
// entries that share their data. The archives are written byte by byte here and kept
// small: the bounds are set low instead of the archives made large.
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZIP_Exception.h"
#include "ZIP_UnzipFile.h"
#include "ZIP_Utilities.h"
#include "ZipTestSupport.h"

using namespace ziptest;

namespace unzip_limits_test {

void Put16(std::string& s, unsigned long v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned long v) {
  Put16(s, v & 0xFFFF);
  Put16(s, (v >> 16) & 0xFFFF);
}

std::string Noise(size_t n) {
  std::mt19937 gen(5);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string RawDeflate(std::string const& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One entry: its name, what it holds and how that is stored.
struct Entry_t {
  std::string name;
  std::string data;
  bool deflated = true;
  std::string stored;  // the bytes in the archive
  unsigned long crc = 0;
};

Entry_t MakeEntry(std::string const& name, std::string const& data, bool deflated = true) {
  Entry_t e{name, data, deflated, deflated ? RawDeflate(data) : data, 0};
  e.crc = crc32(0, reinterpret_cast<Bytef const*>(data.data()), static_cast<uInt>(data.size()));
  return e;
}

// The fields local headers and directory records share.
void PutCommon(std::string& s, Entry_t const& e, std::string const& name) {
  Put16(s, 20);  // version needed
  Put16(s, 0);   // flags
  Put16(s, e.deflated ? 8 : 0);
  Put16(s, 0);     // time
  Put16(s, 0x21);  // 1 January 1980
  Put32(s, e.crc);
  Put32(s, e.stored.size());
  Put32(s, e.data.size());
  Put16(s, name.size());
  Put16(s, 0);  // extra field
}

std::string LocalEntry(Entry_t const& e) {
  std::string s;
  Put32(s, 0x04034b50);
  PutCommon(s, e, e.name);
  return s + e.name + e.stored;
}

// A directory record: the entry it describes, under a name of its own, and the offset of
// the local header it points at.
struct Record_t {
  std::string name;
  Entry_t const* entry;
  unsigned long offset;
};

std::string WithCentralDirectory(std::string const& body, std::vector<Record_t> const& records) {
  std::string cd;
  for (auto const& r : records) {
    Put32(cd, 0x02014b50);
    Put16(cd, 20);  // version made by
    PutCommon(cd, *r.entry, r.name);
    Put16(cd, 0);  // comment
    Put16(cd, 0);  // disk
    Put16(cd, 0);  // internal attributes
    Put32(cd, 0);  // external attributes
    Put32(cd, r.offset);
    cd += r.name;
  }
  std::string end;
  Put32(end, 0x06054b50);
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, records.size());
  Put16(end, records.size());
  Put32(end, cd.size());
  Put32(end, body.size());
  Put16(end, 0);
  return body + cd + end;
}

// An ordinary archive: each entry with its own local header.
std::string PlainArchive(std::vector<Entry_t> const& entries) {
  std::string body;
  std::vector<Record_t> records;
  for (auto const& e : entries) {
    records.push_back({e.name, &e, static_cast<unsigned long>(body.size())});
    body += LocalEntry(e);
  }
  return WithCentralDirectory(body, records);
}

class UnzipLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDir(mDir / "out"); }
  void TearDown() override { zip::detail::SetFreeSpaceQuery(nullptr); }

  // True when the folder holds nothing.
  static bool Empty(std::string const& folder) {
    std::string listing;
    RunTool({"find", folder, "-mindepth", "1"}, &listing);
    return listing.empty();
  }

  ScratchFolder_t mDir;
};

// Many directory records pointing at one local entry, or an entry hidden inside another
// entry's data: the archive expands to many times its size. It is refused at once.
TEST_F(UnzipLimitsTest, EntriesSharingTheirDataAreRefused) {
  const Entry_t zeros = MakeEntry("f000", std::string(1000000, '\0'));
  std::vector<Record_t> shared;
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", i);
    shared.push_back({name, &zeros, 0});
  }
  // The outer entry's data is a complete inner entry.
  const Entry_t inner = MakeEntry("in", "hidden", false);
  const Entry_t outer = MakeEntry("out", LocalEntry(inner), false);
  struct Case_t {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"200 records on one entry", WithCentralDirectory(LocalEntry(zeros), shared)},
      {"an entry inside another's data",
       WithCentralDirectory(LocalEntry(outer), {{"out", &outer, 0}, {"in", &inner, 30 + 3}})},
  };
  const std::string archive = mDir / "shared.zip";
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(archive, c.bytes);
    EXPECT_THROW(zip::UnzipFile_t(W(archive)).Unzip(W(mDir / "out")), zip::InvalidZipFileException_t);
    EXPECT_TRUE(Empty(mDir / "out"));
  }
  // The same entries, each with its own data, are a sound archive (the tool agrees).
  WriteFile(archive, PlainArchive({zeros, outer, inner}));
  ASSERT_EQ(RunTool({"unzip", "-t", "-qq", archive}), 0);
  zip::UnzipFile_t(W(archive)).Unzip(W(mDir / "out"));
  EXPECT_EQ(ReadFile(mDir / "out/in"), "hidden");

  // The header sizes alone are still reported.
  WriteFile(archive, cases[0].bytes);
  unsigned int count = 0;
  unsigned long long total = 0;
  zip::UnzipFile_t(W(archive)).GetSizeInfo(count, total);
  EXPECT_EQ(count, 200u);
  EXPECT_EQ(total, 200ull * 1000000);
}

TEST_F(UnzipLimitsTest, BoundsOnBytesEntriesAndRatio) {
  auto limits = [](unsigned long long total, unsigned long long entries, unsigned long long ratio) {
    zip::UnzipLimits_t l;
    if (total) l.maxTotalBytes = total;
    if (entries) l.maxEntries = entries;
    if (ratio) {
      l.maxRatio = ratio;
      l.ratioGraceBytes = 65536;
    }
    return l;
  };
  const std::vector<Entry_t> three = {MakeEntry("a", Noise(100000)), MakeEntry("b", Noise(100000)),
                                      MakeEntry("c", Noise(100000))};
  struct Case_t {
    const char* what;
    std::vector<Entry_t> entries;
    zip::UnzipLimits_t limits;
    bool refused;
  } const cases[] = {
      {"total above", three, limits(299999, 0, 0), true},
      {"total at", three, limits(300000, 0, 0), false},
      {"entries above", three, limits(0, 2, 0), true},
      {"entries at", three, limits(0, 3, 0), false},
      {"ratio above", {MakeEntry("z", std::string(1000000, '\0'))}, limits(0, 0, 100), true},
      {"ratio below the grace size", {MakeEntry("z", std::string(60000, '\0'))}, limits(0, 0, 100), false},
      {"ratio of ordinary data", {MakeEntry("n", Noise(200000))}, limits(0, 0, 100), false},
      {"zeros within the default ratio", {MakeEntry("z", std::string(900000, '\0'))}, zip::UnzipLimits_t(),
       false},
      {"zeros beyond the default ratio", {MakeEntry("z", std::string(3000000, '\0'))}, zip::UnzipLimits_t(),
       true},
  };
  int n = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = mDir / "b.zip";
    const std::string out = mDir / ("out" + std::to_string(n++));
    MakeDir(out);
    WriteFile(archive, PlainArchive(c.entries));
    // Through the factory, as the callers that download archives use it.
    auto unzip = zip::Factory_t(c.limits).CreateUnzipFile(W(archive));
    if (c.refused) {
      EXPECT_THROW(unzip->Unzip(W(out)), zip::UnzipLimitExceededException_t);
      EXPECT_TRUE(Empty(out));
    } else {
      unzip->Unzip(W(out));
      for (auto const& e : c.entries) EXPECT_EQ(ReadFile(out + "/" + e.name), e.data) << e.name;
    }
  }
}

// The check reads no further than the first bound, or than the free space: an entry
// past that point is never decompressed. Here that entry is damaged, and its damage is
// not what stops the run.
TEST_F(UnzipLimitsTest, TheCheckStopsAtTheFirstBoundOrAtTheFreeSpace) {
  Entry_t damaged = MakeEntry("bad", std::string(3000, 'd'), false);
  damaged.stored[1500] = 'e';
  const std::string archive = mDir / "early.zip";
  WriteFile(archive, PlainArchive({MakeEntry("big", Noise(200000)), damaged}));

  // Whole, the archive fails on its damaged entry.
  EXPECT_THROW(zip::UnzipFile_t(W(archive)).Unzip(W(mDir / "out")), zip::InvalidZipFileFormatException_t);

  zip::UnzipFile_t bounded(W(archive));
  zip::UnzipLimits_t limits;
  limits.maxTotalBytes = 100000;
  bounded.Limits(limits);
  EXPECT_THROW(bounded.Unzip(W(mDir / "out")), zip::UnzipLimitExceededException_t);

  zip::detail::SetFreeSpaceQuery([](std::wstring const&) -> uint64_t { return 100000; });
  EXPECT_THROW(zip::UnzipFile_t(W(archive)).Unzip(W(mDir / "out")), zip::NotEnoughSpaceException_t);
  EXPECT_TRUE(Empty(mDir / "out"));
}

}  // namespace unzip_limits_test
