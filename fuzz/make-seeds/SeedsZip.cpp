// Seeds of the zip and gzip readers: archives written by the zip writer (stored and
// deflated, with sub-folders and names that need escaping) and gzip data written by the
// gzip writer, from small files made here.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BASE_Utf.h"
#include "FUZZ_Seeds.h"
#include "TLX_FuzzSupport.h"
#include "ZIP_Gzip.h"
#include "ZIP_ZipFile.h"

namespace seeds_zip {

using tlx::fuzz::SeedBytes_t;

// A file that can't be opened gives an empty seed, not an error.
SeedBytes_t ReadAll(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return SeedBytes_t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first, since opening a stream doesn't. The temporary stream
// closes at the end of the statement, so the text is on disk when the function returns.
void Write(std::filesystem::path const& path, std::string const& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::wstring W(std::filesystem::path const& path) { return base::string::FromUtf8(path.string()); }

// A text of some length that deflate shrinks.
std::string Repetitive(std::size_t lines) {
  // The number cycles from 0 to 6, so the text repeats every seven lines; zero lines give an empty
  // string.
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) text += "line " + std::to_string(i % 7) + " of the sample\n";
  return text;
}

}  // namespace seeds_zip

namespace tlx::fuzz {

// Writes one source tree, packs it at two compression levels and reads each archive back only
// after Zip() has run. The seeds hold copies of the bytes, so the scratch folder can be cleared at
// the end.
Seeds_t ZipUnzipSeeds() {
  using namespace seeds_zip;
  Scratch_t const& scratch = Scratch_t::Get();
  const auto source = scratch / "source";
  Write(source / "a.txt", "alpha\n");
  Write(source / "sub" / "b.txt", Repetitive(40));
  // An empty file two folders down, with a space and a percent sign in its name.
  Write(source / "sub" / "deeper" / "c d%.txt", "");
  Write(source / "sub" / "\xc3\xa9t\xc3\xa9.txt", "summer");
  Seeds_t seeds;
  // Level 0 stores the data as it is, level 6 deflates it.
  for (int level : {0, 6}) {
    const auto archive = scratch / ("archive-" + std::to_string(level) + ".zip");
    zip::ZipFile_t zip(W(archive));
    zip.mCompressionLevel = level;
    zip.AddFile(W(source / "a.txt"), L"");
    zip.AddDirectory(W(source / "sub"), L"folder", L"*");
    zip.Zip();
    seeds.emplace_back("level-" + std::to_string(level) + ".zip", ReadAll(archive));
  }
  {
    const auto archive = scratch / "single.zip";
    zip::ZipFile_t zip(W(archive));
    // The compression level is left at the writer's default here.
    zip.AddFile(W(source / "a.txt"), L"");
    zip.Zip();
    seeds.emplace_back("single.zip", ReadAll(archive));
  }
  scratch.Clear();
  return seeds;
}

// Compresses in memory only and touches no scratch file, which lets GzipFileSeeds reuse it.
Seeds_t GzipMemorySeeds() {
  using namespace seeds_zip;
  Seeds_t seeds;
  // Zero lines cover compressed empty input.
  for (std::size_t lines : {0, 1, 200}) {
    std::vector<unsigned char> packed;
    zip::CompressedString(Repetitive(lines), packed);
    seeds.emplace_back("lines-" + std::to_string(lines) + ".gz", packed);
  }
  std::vector<unsigned char> binary;
  std::vector<unsigned char> bytes;
  // 37 is odd, so the low byte runs through all 256 values before repeating, and 512 steps yield
  // each value twice; i = 7 gives 259, stored as 3.
  for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<unsigned char>(i * 37));
  zip::CompressedBuffer(bytes, binary);
  seeds.emplace_back("binary.gz", binary);
  return seeds;
}

Seeds_t GzipFileSeeds() {
  using namespace seeds_zip;
  Scratch_t const& scratch = Scratch_t::Get();
  Write(scratch / "plain", Repetitive(100));
  zip::CompressFile((scratch / "plain").string(), (scratch / "plain.gz").string());
  // Starts from the in-memory seeds and adds the one that went through a file.
  Seeds_t seeds = GzipMemorySeeds();
  seeds.emplace_back("file.gz", ReadAll(scratch / "plain.gz"));
  scratch.Clear();
  return seeds;
}

}  // namespace tlx::fuzz
