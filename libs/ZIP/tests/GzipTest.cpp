#include <dirent.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>

#include "TLX_NamedPipe.h"
#include "WIN_Folders.h"
#include "ZIP_Exception.h"
#include "ZIP_Gzip.h"
#include "ZipTestSupport.h"

using namespace ziptest;

namespace gzip_test {

std::string RandomishBytes(size_t n) {
  // Compressible but not trivial: words from a small alphabet with random bytes between.
  std::mt19937 gen(7);
  std::string s;
  s.reserve(n);
  while (s.size() < n) {
    s += "track point ";
    s += static_cast<char>(gen() & 0xFF);
  }
  s.resize(n);
  return s;
}

// Bytes that do not compress.
std::string NoiseBytes(size_t n) {
  std::mt19937 gen(11);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// The gzip form of the bytes, made by the gzip tool.
std::string GzipByTool(std::string const& data) {
  std::string packed;
  tlx::test::SpawnOptions_t options;
  options.input = &data;
  options.output = &packed;
  EXPECT_EQ(tlx::test::Spawn({"gzip", "-c"}, options), 0);
  return packed;
}

std::vector<std::string> FolderNames(std::string const& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Counts the entries of a folder tree (files and folders).
size_t CountEntries(std::string const& folder) {
  size_t n = 0;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      ++n;
      if (e->d_type == DT_DIR) n += CountEntries(folder + "/" + name);
    }
    ::closedir(d);
  }
  return n;
}

class GzipTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mDir.Path().empty()); }
  ScratchFolder_t mDir;
};

TEST_F(GzipTest, FilesRoundTripWithTheGzipTool) {
  const std::string data = RandomishBytes(5 * 131072 + 17);
  WriteFile(mDir / "plain.bin", data);
  zip::CompressFile(mDir / "plain.bin", mDir / "ours.gz");
  std::string expanded;
  ASSERT_EQ(RunTool({"gzip", "-dc", mDir / "ours.gz"}, &expanded), 0);
  EXPECT_EQ(expanded, data);

  ASSERT_EQ(RunToolInto({"gzip", "-c", mDir / "plain.bin"}, mDir / "tool.gpx.gz"), 0);
  zip::UncompressFile(mDir / "tool.gpx.gz");  // the destination drops ".gz"
  EXPECT_EQ(ReadFile(mDir / "tool.gpx"), data);

  // A path without ".gz" names the destination; the source is that path with ".gz".
  const std::string shortText = "short";
  ASSERT_EQ(RunToolInto({"gzip", "-c"}, mDir / "b.gz.txt.gz", &shortText), 0);
  zip::UncompressFile(mDir / "b.gz.txt");
  EXPECT_EQ(ReadFile(mDir / "b.gz.txt"), "short");

  zip::UncompressFile(mDir / "ours.gz", glo::Optional_t<std::string>(mDir / "given.bin"));
  EXPECT_EQ(ReadFile(mDir / "given.bin"), data);
}

TEST_F(GzipTest, BuffersRoundTripWithTheGzipTool) {
  struct Case_t {
    const char* what;
    std::string data;
  } const cases[] = {{"empty", ""}, {"small", "hello"}, {"large", RandomishBytes(4 * 131072 + 5)}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> packed;
    zip::CompressedBuffer(std::vector<unsigned char>(c.data.begin(), c.data.end()), packed);
    WriteFile(mDir / "buf.gz", std::string(packed.begin(), packed.end()));
    std::string viaTool;
    ASSERT_EQ(RunTool({"gzip", "-dc", mDir / "buf.gz"}, &viaTool), 0);
    EXPECT_EQ(viaTool, c.data);

    std::vector<unsigned char> packedString;
    zip::CompressedString(c.data, packedString);
    EXPECT_EQ(packedString.size() >= 18, true);  // a gzip header and trailer at least

    std::string back;
    zip::UncompressString(packedString, back);
    EXPECT_EQ(back, c.data);

    WriteFile(mDir / "tool.in", c.data);
    ASSERT_EQ(RunToolInto({"gzip", "-c", mDir / "tool.in"}, mDir / "tool.gz"), 0);
    const std::string toolBytes = ReadFile(mDir / "tool.gz");
    std::string fromTool = "stale";
    zip::UncompressString(std::vector<unsigned char>(toolBytes.begin(), toolBytes.end()), fromTool);
    EXPECT_EQ(fromTool, c.data);
  }
}

TEST_F(GzipTest, FailuresAreReported) {
  auto message = [](auto&& call) {
    try {
      call();
    } catch (zip::Exception_t const& e) {
      return N(e.Message());
    }
    return std::string("no error");
  };
  WriteFile(mDir / "src.txt", "data");
  EXPECT_EQ(message([&] { zip::CompressFile(mDir / "none.txt", mDir / "x.gz"); }),
            "Failed to open the file");
  EXPECT_EQ(message([&] { zip::CompressFile(mDir / "src.txt", mDir / "no/x.gz"); }),
            "Failed to create the file");
  EXPECT_EQ(message([&] { zip::UncompressFile(mDir / "none.gz"); }), "");
  ASSERT_EQ(RunToolInto({"gzip", "-c", mDir / "src.txt"}, mDir / "ok.gz"), 0);
  EXPECT_EQ(message([&] { zip::UncompressFile(mDir / "ok.gz", std::string(mDir / "no/out")); }), "");

  // A gzip stream cut short is an error, not a shorter result.
  WriteFile(mDir / "cut.gz", GzipByTool(NoiseBytes(300000)).substr(0, 2000));
  EXPECT_THROW(zip::UncompressFile(mDir / "cut.gz"), zip::Exception_t);
  const std::string cut = ReadFile(mDir / "cut.gz");
  std::string out;
  EXPECT_THROW(zip::UncompressString(std::vector<unsigned char>(cut.begin(), cut.end()), out),
               zip::Exception_t);
}

// A named pipe no one writes to as the source is refused at once, to expand or to compress.
TEST_F(GzipTest, NamedPipesAreRefusedWithoutBlocking) {
  const std::string fifo = mDir / "pipe.gz";
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  tlx::test::WithinTimeOnPipe(fifo, [&] {
    EXPECT_THROW(zip::UncompressFile(fifo, glo::Optional_t<std::string>(mDir / "out.bin")), zip::Exception_t);
    EXPECT_THROW(zip::CompressFile(fifo, mDir / "out.gz"), zip::Exception_t);
  });
  EXPECT_FALSE(Exists(mDir / "out.bin"));
}

// Expansion never damages what is already at the destination: a source that fails in any
// way leaves it as it was and leaves no temporary file behind.
TEST_F(GzipTest, AFailedExpansionKeepsTheDestination) {
  const std::string data = RandomishBytes(3 * 131072);
  const std::string whole = GzipByTool(data);
  std::string badCrc = whole;
  badCrc[badCrc.size() - 8] ^= 0x55;  // the trailer's checksum
  std::string badData = whole;
  badData[badData.size() / 2] ^= 0x55;
  struct Case_t {
    const char* what;
    std::string source;
  } const cases[] = {
      {"not gzip at all", "plain text, not compressed"},
      {"empty", ""},
      {"only the signature", std::string("\x1f\x8b", 2)},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"wrong checksum", badCrc},
      {"damaged data", badData},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(mDir / "in.gz", c.source);
    WriteFile(mDir / "target.txt", "precious");
    EXPECT_THROW(zip::UncompressFile(mDir / "in.gz", std::string(mDir / "target.txt")), zip::Exception_t);
    EXPECT_EQ(ReadFile(mDir / "target.txt"), "precious");
    EXPECT_EQ(FolderNames(mDir.Path()), (std::vector<std::string>{"in.gz", "target.txt"}));
  }
  std::string out = "stale";
  EXPECT_THROW(zip::UncompressString({'n', 'o', 't'}, out), zip::Exception_t);

  // The whole stream replaces the destination.
  WriteFile(mDir / "in.gz", whole);
  zip::UncompressFile(mDir / "in.gz", std::string(mDir / "target.txt"));
  EXPECT_EQ(ReadFile(mDir / "target.txt"), data);
  EXPECT_EQ(FolderNames(mDir.Path()), (std::vector<std::string>{"in.gz", "target.txt"}));
}

// Compressing never damages what is at the destination until the gzip file is whole:
// compressing a file onto itself keeps its bytes, and a source that fails while it is
// read leaves an earlier destination as it was, with no temporary file behind.
TEST_F(GzipTest, CompressingKeepsTheDestinationUntilTheResultIsWhole) {
  const std::string data = RandomishBytes(2 * 131072 + 3);
  WriteFile(mDir / "self.gpx", data);
  zip::CompressFile(mDir / "self.gpx", mDir / "self.gpx");
  std::string expanded;
  ASSERT_EQ(RunTool({"gzip", "-dc", mDir / "self.gpx"}, &expanded), 0);
  EXPECT_EQ(expanded.size(), data.size());
  EXPECT_TRUE(expanded == data);

  // A regular file whose first read fails: the process's own memory at address 0.
  WriteFile(mDir / "target.gz", "precious");
  EXPECT_THROW(zip::CompressFile("/proc/self/mem", mDir / "target.gz"), zip::Exception_t);
  EXPECT_EQ(ReadFile(mDir / "target.gz"), "precious");
  EXPECT_EQ(FolderNames(mDir.Path()), (std::vector<std::string>{"self.gpx", "target.gz"}));
}

// A small block of zeros expands to far more than its size; the bound stops it.
TEST_F(GzipTest, ExpansionIntoMemoryIsBounded) {
  const std::string zeros(2 * 1024 * 1024, '\0');
  const std::string packed = GzipByTool(zeros);
  ASSERT_LT(packed.size(), 10000u);
  const std::vector<unsigned char> block(packed.begin(), packed.end());
  std::string out;
  EXPECT_THROW(zip::UncompressString(block, out, 100000), zip::Exception_t);
  EXPECT_THROW(zip::UncompressString(block, out, zeros.size() - 1), zip::Exception_t);
  zip::UncompressString(block, out, zeros.size());  // exactly the bound is allowed
  EXPECT_EQ(out, zeros);
  zip::UncompressString(block, out);  // the default bound lets ordinary data through
  EXPECT_EQ(out.size(), zeros.size());
  EXPECT_GE(zip::cDefaultMaxUncompressedBytes, 16u * 1024 * 1024);
}

TEST_F(GzipTest, TemporaryFilesStayPrivateAndAreRemoved) {
  // Other test processes share the per-user temporary folder; give this process a
  // folder of its own (the folder is fixed on first use) so that counting entries
  // sees only this test's files.
  const char* parent = std::getenv("TMPDIR");
  std::string own = std::string(parent ? parent : "/tmp") + "/gzip-test-XXXXXX";
  if (::mkdtemp(own.data())) ::setenv("TMPDIR", own.c_str(), 1);
  const std::string temp = N(win::TempPath());
  std::vector<unsigned char> packed;
  zip::CompressedString("warm up", packed);
  const size_t before = CountEntries(temp);
  zip::CompressedString("some text", packed);
  std::string back;
  zip::UncompressString(packed, back);
  EXPECT_EQ(back, "some text");
  const std::string cut(packed.begin(), packed.begin() + 12);
  EXPECT_THROW(zip::UncompressString(std::vector<unsigned char>(cut.begin(), cut.end()), back),
               zip::Exception_t);
  EXPECT_EQ(CountEntries(temp), before);
  struct stat st {};
  ASSERT_EQ(::stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace gzip_test
