// Seeds of the JNX file target (jnx_file): the JNX tests' hand-assembled files of every
// version and supplemental block version, and a skeleton written by the library's writer
// with one downloaded tile.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BASE_Utf.h"
#include "FUZZ_Seeds.h"
#include "JnxTestFiles.h"
#include "TLX_FuzzSupport.h"

namespace tlx::fuzz {

// Produces nine hand-assembled files, one for each pair of three versions and three supplemental
// versions, and one file made by taking jnx::File_t through a download. For the latter, tiles are
// added first, the skeleton is written, the tiles' results are reported, and the finished file is
// read back from scratch.
Seeds_t JnxFileSeeds() {
  Seeds_t seeds;
  for (uint32_t version : {1u, 3u, 4u}) {
    for (uint32_t supp : {1u, 7u, 9u}) {
      jnx_test_files::FixtureOptions_t options;
      options.version = version;
      options.suppVersion = supp;
      seeds.emplace_back("hand-v" + std::to_string(version) + "-s" + std::to_string(supp),
                         jnx_test_files::HandFile(options));
    }
  }
  using jnx_test_files::kDegree;
  const std::filesystem::path folder = Scratch_t::Get().Path();
  const geo::Box_t box = jnx_test_files::Box(3 * kDegree, 3 * kDegree, 0, 0);
  jnx::File_t file(0, 4, jnx_test_files::Overlay(L"Seed", box));
  // The tiles step along the diagonal of the overlay's box: i = 0 spans 0 to 1 degree and i = 2
  // spans 2 to 3, which ends at the box's own corner.
  for (int i = 0; i < 3; ++i)
    file.AddTile(jnx_test_files::OverlayTile(
        base::string::FromUtf8((folder / "none").string()), i == 2 ? 3 : 1, 2.0,
        jnx_test_files::Box((i + 1) * kDegree, (i + 1) * kDegree, i * kDegree, i * kDegree), "k"));
  const std::filesystem::path path = folder / "seed.jnx";
  const std::filesystem::path image = folder / "seed.jpg";
  const SeedBytes_t jpeg = jnx_test_files::Jpeg(16, 16);
  // The picture has to be on disk before its path is handed over as the finished download of tile
  // 0.
  WriteFile(image, jpeg.data(), jpeg.size());
  file.WriteSkeleton(base::string::FromUtf8(path.string()));
  file.DownloadCompleted(0, base::string::FromUtf8(image.string()));
  file.DownloadFailed(1);
  file.AllDownloadsCompleted();
  std::ifstream in(path, std::ios::binary);
  seeds.emplace_back("written", SeedBytes_t(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  return seeds;
}

}  // namespace tlx::fuzz
