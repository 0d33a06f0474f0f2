// Reading every label of a built tile of 50,000 labels, title-cased, in the 6-bit, the 8-bit
// and the Huffman encodings (with a word dictionary), each converted to wide text as the map
// layer gets it. The reference, in the same run: iconv of the same texts held as plain
// code-page 1252 strings into wide text. Goal: at most 3 times the reference.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_Labels.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapLabels.h"
#include "TLX_MapHost.h"

namespace mdb_labels_bench {

using namespace tlx::mapbuild;

// Also the item count each benchmark reports per iteration, so it must match the number of texts
// that Texts() builds.
constexpr int kLabels = 50000;

// Built on the first call and shared after that, so the tiles and the iconv reference work on
// identical strings.
std::vector<std::string> const& Texts() {
  static std::vector<std::string> const texts = [] {
    char const* first[] = {"OLD", "NEW", "LAKE", "MAIN", "MILL", "RIVER", "HIGH", "CHURCH", "STATION", "PARK"};
    char const* second[] = {"STREET", "ROAD", "AVENUE", "LANE", "WAY", "DRIVE", "PLACE", "COURT"};
    std::vector<std::string> out;
    for (int i = 0; i < kLabels; ++i) {
      // The word triple repeats every 800 steps and the number every 997, which share no factor,
      // so all 50,000 texts differ. For i = 1234 the text is "MILL MAIN WAY 237".
      out.push_back(std::string(first[i % 10]) + " " + first[(i / 10) % 10] + " " + second[(i / 100) % 8] + " " +
                    std::to_string(i % 997));
    }
    return out;
  }();
  return texts;
}

struct Tile_s {
  explicit Tile_s(uint8_t encoding) {
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_labels_XXXXXX").string();
    // mkdtemp replaces the X's inside templ itself, so the path is taken only afterwards.
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    Tile_t tile = FullTile("LABELS", {{0, false, 24, 1}});
    tile.mapNumber = 0x1000 + encoding;
    tile.lblCoding = encoding;
    Huffman_t::Options_t options;
    options.directBits = 6;
    Huffman_t const table = ByteHuffman(Texts(), options);
    LabelSection_t section(encoding, 0, &table);
    // Only the labels' references are kept; the dictionary words added below go into the same
    // section but are never read as labels of their own.
    for (std::string const& t : Texts()) references.push_back(section.Add(t));
    if (encoding == 11) {
      // The street words through the dictionary.
      std::map<uint8_t, uint32_t> words;
      // The flag is the top bit of a three-byte entry: an offset of 0x1234 would be stored as
      // 0x801234.
      words[0x80] = section.Add("STREET") | 0x800000u;
      words[0x81] = section.Add("ROAD") | 0x800000u;
      tile.lblTables[20] = {256 * 3, 3, 0, EncodeDictionary(words, 3)};
      tile.huffmanTables = table.Record();
    }
    // Taken after the last Add, so that the Huffman tile's data also holds the two dictionary
    // words.
    tile.labelData = section.Data();
    Build(tile).Write(path.string());
    host = tlx::mapbuild::BundleHost(path);
    MDB_create_work_area(&area);
    if (MDB_open(&area, "LABELS", nullptr, host.Get()) != MDB_OK) std::abort();
  }
  ~Tile_s() {
    MDB_close(&area);
    MDB_destroy_work_area(&area);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_work_area_tag_type area{};
  std::vector<uint32_t> references;
};

void Labels(benchmark::State& state, uint8_t encoding) {
  static std::map<uint8_t, Tile_s*> tiles;
  // A new key yields a null pointer, so each encoding's tile is built once, before the timed loop,
  // and reused when the library calls the function again.
  Tile_s*& tile = tiles[encoding];
  if (tile == nullptr) tile = new Tile_s(encoding);
  wchar_t text[152];
  for (auto _ : state) {
    for (uint32_t reference : tile->references) {
      // The call gets a pointer to the reference, so it works on a copy and the stored one stays
      // the same for every iteration.
      uint32_t ref = reference;
      if (MDB_get_lbl_id_ex(&tile->area, &ref, 5, text, sizeof text, MDB_LBL_TITLE_CASE, nullptr) != MDB_OK) std::abort();
      benchmark::DoNotOptimize(text[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}

void BM_Labels6(benchmark::State& state) { Labels(state, 6); }
void BM_Labels9(benchmark::State& state) { Labels(state, 9); }
void BM_LabelsHuffman(benchmark::State& state) { Labels(state, 11); }

void BM_IconvReference(benchmark::State& state) {
  iconv_t const cd = iconv_open("WCHAR_T", "CP1252");
  wchar_t text[152];
  for (auto _ : state) {
    for (std::string const& t : Texts()) {
      // iconv advances both pointers and lowers both counts, so all four are set afresh for each
      // text.
      char* in = const_cast<char*>(t.data());
      std::size_t in_left = t.size();
      char* out = reinterpret_cast<char*>(text);
      // One wide character is held back for the terminator written at the advanced out pointer.
      // The longest text has at most 26 characters, far below the 151 that fit.
      std::size_t out_left = sizeof text - sizeof(wchar_t);
      iconv(cd, &in, &in_left, &out, &out_left);
      *reinterpret_cast<wchar_t*>(out) = 0;
      benchmark::DoNotOptimize(text[0]);
    }
  }
  iconv_close(cd);
  state.SetItemsProcessed(state.iterations() * kLabels);
}

BENCHMARK(BM_IconvReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Labels6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Labels9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsHuffman)->Unit(benchmark::kMillisecond);

}  // namespace mdb_labels_bench

BENCHMARK_MAIN();
