#include <filesystem>
#include <random>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "FIL_CachedReadFile.h"
#include "FIL_Exception.h"
#include "FIL_TestFiles.h"

namespace fil_cachedreadfiletest {

using fil::CachedReadFile_t;
using fil_test::Bytes;
using fil_test::Pattern;

class FilCachedReadFile : public fil_test::TempFolder {};

// The page starts held by the cache, most recent first.
std::vector<unsigned long> CachedStarts(CachedReadFile_t const& f) {
  std::vector<unsigned long> starts;
  for (auto const* n = f.Cache().MostRecent(); n; n = CachedReadFile_t::Cache_t::Older(n)) {
    starts.push_back(n->GetKey());
  }
  return starts;
}

TEST_F(FilCachedReadFile, ReadsStraddlePagesAndStopAtTheEnd) {
  Bytes content = Pattern(5000);
  CachedReadFile_t f(MakeFile("a", content), 12);
  EXPECT_EQ(f.Size(), 5000u);
  EXPECT_EQ(f.PageCount(), 12u);
  unsigned char buf[100] = {};
  EXPECT_EQ(f.ReadAt(4090, buf, 100), 100u);
  EXPECT_EQ(Bytes(buf, buf + 100), Bytes(content.begin() + 4090, content.begin() + 4190));
  EXPECT_EQ(f.CurrentPosition(), 4190u);
  EXPECT_EQ(f.ReadAt(4990, buf, 100), 10u);
  EXPECT_EQ(Bytes(buf, buf + 10), Bytes(content.begin() + 4990, content.end()));
  EXPECT_EQ(f.CurrentPosition(), 5000u);
  EXPECT_EQ(f.Read(buf, 100), 0u);
  EXPECT_EQ(f.CurrentPosition(), 5000u);
  EXPECT_EQ(f.ReadAt(5000, buf, 1), 0u);
  EXPECT_EQ(f.ReadAt(7, buf, 0), 0u);
  EXPECT_EQ(f.CurrentPosition(), 7u);  // a read of nothing still moves there
  try {
    f.ReadAt(5001, buf, 1);
    FAIL();
  } catch (fil::BadFilePosition_t const& e) {
    EXPECT_EQ(e.Offset(), 5001u);
  }
}

// Random reads of random lengths against the bytes themselves, with a cache too small
// for the file so that pages are evicted and reloaded all the time.
TEST_F(FilCachedReadFile, RandomReadsMatchTheFile) {
  Bytes content = Pattern(10 * 4096 + 123, 5);
  CachedReadFile_t f(MakeFile("r", content), 3);
  std::mt19937 rng(42);
  std::vector<unsigned char> buf(9000);
  for (int i = 0; i < 2000; ++i) {
    unsigned long offset = rng() % (content.size() + 1);
    unsigned long n = (i % 10 == 0) ? rng() % 9000 : rng() % 16;
    unsigned long expected = std::min<unsigned long>(n, content.size() - offset);
    ASSERT_EQ(f.ReadAt(offset, buf.data(), n), expected) << offset << " " << n;
    ASSERT_EQ(Bytes(buf.begin(), buf.begin() + expected),
              Bytes(content.begin() + offset, content.begin() + offset + expected));
    ASSERT_EQ(f.CurrentPosition(), offset + expected);
  }
  EXPECT_EQ(f.Cache().Count(), 3u);
}

TEST_F(FilCachedReadFile, LeastRecentlyUsedPageIsEvicted) {
  Bytes content = Pattern(14 * 4096);
  std::wstring path = MakeFile("lru", content);
  CachedReadFile_t f(path, 12);
  unsigned char b = 0;
  for (unsigned long page = 0; page < 12; ++page) f.ReadAt(page * 4096 + 1, &b, 1);
  EXPECT_EQ(f.Cache().Count(), 12u);
  f.ReadAt(0, &b, 1);  // page 0 becomes the most recent; page 1 is now the oldest
  f.ReadAt(12 * 4096, &b, 1);  // the 13th page evicts page 1
  std::vector<unsigned long> starts = CachedStarts(f);
  ASSERT_EQ(starts.size(), 12u);
  EXPECT_EQ(starts.front(), 12 * 4096u);
  EXPECT_EQ(starts[1], 0u);
  EXPECT_EQ(std::count(starts.begin(), starts.end(), 4096u), 0);
  EXPECT_EQ(starts.back(), 2 * 4096u);

  // The cache really serves reads: rewrite the file on disk, then cached pages still
  // give the old bytes while the evicted page is read afresh.
  Bytes changed = Pattern(14 * 4096, 77);
  MakeFile("lru", changed);
  unsigned char buf[2];
  f.ReadAt(4096 + 10, buf, 2);  // page 1 was evicted: new content (and evicts page 2)
  EXPECT_EQ(Bytes(buf, buf + 2), Bytes(changed.begin() + 4106, changed.begin() + 4108));
  f.ReadAt(3 * 4096 + 10, buf, 2);  // page 3 is cached: old content
  EXPECT_EQ(Bytes(buf, buf + 2), Bytes(content.begin() + 3 * 4096 + 10, content.begin() + 3 * 4096 + 12));
}

TEST_F(FilCachedReadFile, EvictedPageObjectIsReusedForTheNextLoad) {
  CachedReadFile_t f(MakeFile("re", Pattern(4 * 4096)), 2);
  unsigned char b = 0;
  f.ReadAt(0, &b, 1);
  fil::Page_t const* first = f.Cache().MostRecent()->GetValue();
  f.ReadAt(4096, &b, 1);
  f.ReadAt(2 * 4096, &b, 1);  // evicts page 0; its object waits as the spare
  f.ReadAt(3 * 4096, &b, 1);  // loaded into that object
  EXPECT_EQ(f.Cache().MostRecent()->GetValue(), first);
  EXPECT_EQ(CachedStarts(f), (std::vector<unsigned long>{3 * 4096, 2 * 4096}));
}

TEST_F(FilCachedReadFile, GetBufferAtPageEdges) {
  Bytes content = Pattern(5000);
  CachedReadFile_t f(MakeFile("g", content), 12);
  struct Case {
    unsigned long pos;
    unsigned int count, back;
  };
  Case const cases[] = {{4100, 900, 5}, {0, 4096, 1}, {4095, 1, 4096}, {4096, 904, 1}, {4999, 1, 904}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.pos);
    f.AbsoluteSeek(c.pos);
    unsigned char const* p = nullptr;
    unsigned int back = 0;
    ASSERT_EQ(f.GetBuffer(&p, &back), c.count);
    EXPECT_EQ(back, c.back);
    EXPECT_EQ(Bytes(p, p + c.count), Bytes(content.begin() + c.pos, content.begin() + c.pos + c.count));
    EXPECT_EQ(Bytes(p - (back - 1), p + 1), Bytes(content.begin() + c.pos - (back - 1), content.begin() + c.pos + 1));
    EXPECT_EQ(f.CurrentPosition(), c.pos);
    EXPECT_EQ(f.GetBuffer(&p, nullptr), c.count);  // backCount is optional
  }
  f.AbsoluteSeek(5000);
  unsigned char const* p = content.data();
  unsigned int back = 7;
  EXPECT_EQ(f.GetBuffer(&p, &back), 0u);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(back, 0u);
}

TEST_F(FilCachedReadFile, FileCutShortAfterOpeningYieldsNoStaleBytes) {
  Bytes content = Pattern(5000);
  CachedReadFile_t f(MakeFile("cut", content), 12);
  std::filesystem::resize_file(mFolder / "cut", 4100);
  unsigned char buf[100];
  EXPECT_EQ(f.ReadAt(4090, buf, 100), 10u);
  EXPECT_EQ(f.CurrentPosition(), 4100u);
  f.AbsoluteSeek(4200);
  unsigned char const* p = nullptr;
  EXPECT_EQ(f.GetBuffer(&p, nullptr), 0u);
  EXPECT_EQ(p, nullptr);
  f.AbsoluteSeek(4099);
  EXPECT_EQ(f.GetBuffer(&p, nullptr), 1u);
}

TEST_F(FilCachedReadFile, FileGrownAfterOpeningIsReadOnlyToItsOpenedSize) {
  CachedReadFile_t f(MakeFile("grow", Pattern(100)), 12);
  MakeFile("grow", Pattern(300));
  unsigned char buf[300];
  EXPECT_EQ(f.ReadAt(50, buf, 300), 50u);
  EXPECT_EQ(f.CurrentPosition(), 100u);
  f.AbsoluteSeek(90);
  unsigned char const* p = nullptr;
  EXPECT_EQ(f.GetBuffer(&p, nullptr), 10u);
}

TEST_F(FilCachedReadFile, Seeks) {
  CachedReadFile_t f(MakeFile("s", Pattern(5000)), 12);
  f.AbsoluteSeek(5000);
  EXPECT_EQ(f.CurrentPosition(), 5000u);
  try {
    f.AbsoluteSeek(5001);
    FAIL();
  } catch (fil::BadFilePosition_t const& e) {
    EXPECT_EQ(e.Offset(), 5001u);
  }
  EXPECT_EQ(f.RelativeSeek(-5000), 0u);
  EXPECT_THROW(f.RelativeSeek(-1), base::file::Exception_t);
  EXPECT_EQ(f.RelativeSeek(5000), 5000u);
  EXPECT_THROW(f.RelativeSeek(1), base::file::Exception_t);
  EXPECT_THROW(f.RelativeSeek(std::numeric_limits<long>::min()), base::file::Exception_t);
  f.AbsoluteSeek(10);
  EXPECT_THROW(f.RelativeSeek(std::numeric_limits<long>::max()), base::file::Exception_t);
  EXPECT_EQ(f.CurrentPosition(), 10u);
}

TEST_F(FilCachedReadFile, OpenCloseAndClones) {
  EXPECT_THROW(CachedReadFile_t(PathOf("missing"), 12), fil::FileNotFound_t);
  CachedReadFile_t closed;
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.Size(), 0u);
  EXPECT_EQ(closed.PageCount(), 12u);
  unsigned char b[4];
  unsigned char const* p = nullptr;
  EXPECT_THROW(closed.CurrentPosition(), base::file::Exception_t);
  EXPECT_THROW(closed.Read(b, 4), fil::FileNotOpen_t);
  EXPECT_THROW(closed.GetBuffer(&p, nullptr), fil::FileNotOpen_t);

  Bytes content = Pattern(9000);
  MakeFile("c.bin", content);
  CachedReadFile_t f(L"c.bin", base::file::WidePath(mFolder) + L"/");
  EXPECT_EQ(f.Name(), PathOf("c.bin"));
  f.ReadAt(8000, b, 4);
  std::unique_ptr<CachedReadFile_t> clone(f.CloneForRead());
  EXPECT_EQ(clone->Name(), PathOf("c.bin"));
  EXPECT_EQ(clone->PageCount(), 12u);
  EXPECT_EQ(clone->CurrentPosition(), 0u);
  EXPECT_EQ(clone->Cache().Count(), 0u);
  EXPECT_EQ(clone->Read(b, 4), 4u);
  EXPECT_EQ(Bytes(b, b + 4), Bytes(content.begin(), content.begin() + 4));
  EXPECT_EQ(f.CurrentPosition(), 8004u);

  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Size(), 0u);
  EXPECT_TRUE(f.Name().empty());
  EXPECT_EQ(f.Cache().Count(), 0u);
  f.Open(PathOf("c.bin"));  // reopening starts afresh
  EXPECT_EQ(f.CurrentPosition(), 0u);
  EXPECT_EQ(f.ReadAt(8996, b, 10), 4u);
}

TEST_F(FilCachedReadFile, EmptyFile) {
  CachedReadFile_t f(MakeFile("empty", {}), 12);
  unsigned char b[4];
  unsigned char const* p = nullptr;
  EXPECT_EQ(f.Size(), 0u);
  EXPECT_EQ(f.Read(b, 4), 0u);
  EXPECT_EQ(f.GetBuffer(&p, nullptr), 0u);
  EXPECT_EQ(f.CurrentPosition(), 0u);
}

// A file held whole keeps every page once read: later reads never go back to the file (the
// file rewritten on disk with other bytes of the same length still reads as first read),
// with a page budget of 2 that would have evicted them; the reservation is the file's size
// in pages, taken at open and given back at close; a clone holds its own pages.
TEST_F(FilCachedReadFile, HeldPagesAreReadOnceAndStayUntilClosed) {
  unsigned long const before = CachedReadFile_t::HeldTotal();
  Bytes const content = Pattern(10 * 4096 - 100);
  std::wstring const path = MakeFile("held", content);
  CachedReadFile_t f(path, 2, CachedReadFile_t::HoldPages_t{1UL << 20});
  EXPECT_TRUE(f.HoldsPages());
  EXPECT_EQ(f.PageCount(), 2u);
  EXPECT_EQ(CachedReadFile_t::HeldTotal(), before + 10 * 4096);
  std::mt19937 rng(5);
  unsigned char buf[64];
  for (int i = 0; i < 400; ++i) {
    unsigned long const at = rng() % content.size();
    unsigned long const n = 1 + rng() % 64;
    unsigned long const got = f.ReadAt(at, buf, n);
    ASSERT_EQ(got, std::min(n, content.size() - at));
    ASSERT_EQ(Bytes(buf, buf + got), Bytes(content.begin() + at, content.begin() + at + got)) << at;
  }
  EXPECT_EQ(f.HeldPages(), 10u);
  EXPECT_EQ(f.Cache().Count(), 0u);
  MakeFile("held", Pattern(content.size(), 77));
  for (unsigned long at : {0UL, 4095UL, 20000UL, content.size() - 1}) {
    ASSERT_EQ(f.ReadAt(at, buf, 1), 1u);
    EXPECT_EQ(buf[0], content[at]) << at;
    unsigned char const* p = nullptr;
    unsigned int back = 0;
    f.AbsoluteSeek(at);
    ASSERT_GT(f.GetBuffer(&p, &back), 0u);
    EXPECT_EQ(*p, content[at]);
    EXPECT_EQ(back, at % 4096 + 1);
  }
  {
    std::unique_ptr<CachedReadFile_t> clone(f.CloneForRead());
    EXPECT_TRUE(clone->HoldsPages());
    EXPECT_EQ(clone->HeldPages(), 0u);
    EXPECT_EQ(CachedReadFile_t::HeldTotal(), before + 20 * 4096);
    ASSERT_EQ(clone->ReadAt(20000, buf, 1), 1u);
    EXPECT_EQ(buf[0], Pattern(content.size(), 77)[20000]);
  }
  EXPECT_EQ(CachedReadFile_t::HeldTotal(), before + 10 * 4096);
  f.Close();
  EXPECT_FALSE(f.HoldsPages());
  EXPECT_EQ(CachedReadFile_t::HeldTotal(), before);
}

// Which files hold their pages: at most the rule's size, never an empty file, and only while
// the process's total leaves room (sparse files of the largest size, so that the test writes
// nothing); a file that finds no room reads through its page cache, and room given back by a
// close is found by the next open.
TEST_F(FilCachedReadFile, HoldingFollowsTheSizeAndTheProcessTotal) {
  unsigned long const rule = 32UL << 20;
  std::wstring const small = MakeFile("small", Pattern(5000));
  std::wstring const empty = MakeFile("empty", {});
  MakeFile("big", {});
  std::filesystem::resize_file(mFolder / "big", rule);
  MakeFile("over", {});
  std::filesystem::resize_file(mFolder / "over", rule + 1);
  struct Case_t {
    std::wstring path;
    unsigned long rule;
    bool held;
  } const cases[] = {{small, 5000, true}, {small, 4999, false}, {small, 0, false}, {empty, rule, false},
                     {PathOf("over"), rule, false}, {PathOf("big"), rule, true}};
  for (Case_t const& c : cases) {
    CachedReadFile_t f(c.path, 12, CachedReadFile_t::HoldPages_t{c.rule});
    EXPECT_EQ(f.HoldsPages(), c.held) << f.Name() << " " << c.rule;
  }
  ASSERT_EQ(CachedReadFile_t::HeldTotal(), 0u);
  std::vector<std::unique_ptr<CachedReadFile_t>> open;
  for (unsigned long i = 0; i < CachedReadFile_t::kHeldTotal / rule; ++i) {
    open.push_back(std::make_unique<CachedReadFile_t>(PathOf("big"), 12, CachedReadFile_t::HoldPages_t{rule}));
    EXPECT_TRUE(open.back()->HoldsPages()) << i;
  }
  EXPECT_EQ(CachedReadFile_t::HeldTotal(), CachedReadFile_t::kHeldTotal);
  CachedReadFile_t late(small, 12, CachedReadFile_t::HoldPages_t{rule});
  EXPECT_FALSE(late.HoldsPages());
  unsigned char buf[10];
  EXPECT_EQ(late.ReadAt(4995, buf, 10), 5u);
  EXPECT_EQ(late.Cache().Count(), 1u);
  open.pop_back();
  late.Open(small);
  EXPECT_TRUE(late.HoldsPages());
  open.clear();
  late.Close();
  EXPECT_EQ(CachedReadFile_t::HeldTotal(), 0u);
}

// A reader whose first page read fails, as a read of a medium that has gone away does.
class FailingFirstRead_t : public CachedReadFile_t {
 public:
  using CachedReadFile_t::CachedReadFile_t;
  int failures = 1;

 protected:
  void FillPage(fil::Page_t& page, unsigned long start) override {
    if (failures > 0) {
      --failures;
      BASE_THROW(base::file::Exception_t, L"The file could not be read.", Name());
    }
    CachedReadFile_t::FillPage(page, start);
  }
};

// Read errors of a held file reach the caller as with the page cache: a page whose read
// failed is not kept (the next read tries again), and a file cut short after opening yields
// short reads past the cut, never bytes it does not have.
TEST_F(FilCachedReadFile, HeldFilesReportReadErrorsAndShortFiles) {
  Bytes const content = Pattern(3 * 4096);
  FailingFirstRead_t f(MakeFile("fail", content), 12, CachedReadFile_t::HoldPages_t{1UL << 20});
  ASSERT_TRUE(f.HoldsPages());
  unsigned char buf[100];
  EXPECT_THROW(f.ReadAt(10, buf, 4), base::file::Exception_t);
  EXPECT_EQ(f.HeldPages(), 0u);
  ASSERT_EQ(f.ReadAt(10, buf, 4), 4u);
  EXPECT_EQ(Bytes(buf, buf + 4), Bytes(content.begin() + 10, content.begin() + 14));
  EXPECT_EQ(f.HeldPages(), 1u);

  std::filesystem::resize_file(mFolder / "fail", 4100);
  EXPECT_EQ(f.ReadAt(4090, buf, 100), 10u);
  EXPECT_EQ(Bytes(buf, buf + 10), Bytes(content.begin() + 4090, content.begin() + 4100));
  EXPECT_EQ(f.CurrentPosition(), 4100u);
  EXPECT_EQ(f.ReadAt(8200, buf, 100), 0u);
  unsigned char const* p = nullptr;
  f.AbsoluteSeek(4200);
  EXPECT_EQ(f.GetBuffer(&p, nullptr), 0u);
  EXPECT_EQ(p, nullptr);
  // The page read before the cut is still whole.
  ASSERT_EQ(f.ReadAt(0, buf, 100), 100u);
  EXPECT_EQ(Bytes(buf, buf + 100), Bytes(content.begin(), content.begin() + 100));
}

TEST(FilCachedReadFileDeathTest, WriteIsAFailedAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        CachedReadFile_t f;
        unsigned char b = 0;
        f.Write(&b, 1);
      },
      "");
}

}  // namespace fil_cachedreadfiletest
