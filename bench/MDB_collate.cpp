// Sorting 100,000 generated map names (code page 1252, with e acute, the ae ligature, the
// contraction "ch", hyphens and capitals) with mdb_chr_strncmp_lvls under a sort table made
// by the test writer with expansions and contractions, opened as the map factory opens it
// (the file's handle and a memory image of the whole file). The reference, in the same run:
// ICU's collator sorting the same names (as UTF-8) at the matching strength. Primary level
// against ICU's primary strength, every level against its tertiary strength. Goal: at most
// 2x (an estimate).
#include <benchmark/benchmark.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "FIL_CachedReadFile.h"
#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_SortFile.h"
#include "TLX_SortFile.h"

namespace {

constexpr int kNames = 100000;

// Latin-1 text as UTF-8.
std::string Utf8(std::string const& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

struct Data_t {
  std::vector<std::string> names, utf8;
  std::vector<uint32_t> shuffled;
  std::vector<uint8_t> file;
  std::filesystem::path folder;
  MDB_srt_wa_tag_type area{};
  UCollator* primary = nullptr;
  UCollator* tertiary = nullptr;

  Data_t() {
    char const* const syllables[] = {"ch", "a", "e", "\xE9", "\xE6", "ber", "lin", "str", "o", "u", "ma", "rie",
                                     "-", "St", "Ch", "n", "k", "\xE8", "ae", "sse"};
    std::mt19937 rnd(100000);
    for (int i = 0; i < kNames; ++i) {
      std::string name;
      int const parts = 2 + static_cast<int>(rnd() % 6);
      for (int p = 0; p < parts; ++p) name += syllables[rnd() % (sizeof syllables / sizeof *syllables)];
      if (rnd() % 3 == 0) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      names.push_back(name);
      utf8.push_back(Utf8(name));
    }
    shuffled.resize(kNames);
    std::iota(shuffled.begin(), shuffled.end(), 0u);

    tlx::mapbuild::srt::File_t f;
    f.primary = {tlx::mapbuild::srt::LatinTableWithExpansionsAndContractions()};
    file = tlx::mapbuild::srt::Build(f);
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_collate_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    std::string const path = (folder / "BENCH.SRT").string();
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fwrite(file.data(), 1, file.size(), out);
      std::fclose(out);
    }
    MDB_init_srt_work_area(&area);
    area.file = new fil::CachedReadFile_t(std::wstring(path.begin(), path.end()), 12);
    if (MDB_open_srt_work_area(&area, 1, 1) != 0) std::abort();
    area.mem_image = file.data();
    area.mem_image_sz = static_cast<uint32_t>(file.size());

    UErrorCode status = U_ZERO_ERROR;
    primary = ucol_open("en", &status);
    tertiary = ucol_open("en", &status);
    if (U_FAILURE(status)) std::abort();
    ucol_setStrength(primary, UCOL_PRIMARY);
    ucol_setStrength(tertiary, UCOL_TERTIARY);
  }
  ~Data_t() {
    mdb_fclose(&area.file);
    ucol_close(primary);
    ucol_close(tertiary);
    std::filesystem::remove_all(folder);
  }
};

Data_t& Data() {
  static Data_t data;
  return data;
}

template <typename Less>
void SortNames(benchmark::State& state, Less less) {
  Data_t& d = Data();
  std::vector<uint32_t> order;
  for (auto _ : state) {
    order = d.shuffled;
    std::sort(order.begin(), order.end(), less);
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}

// Our comparison up to the highest level, and ICU's at one strength.
void SortMdb(benchmark::State& state, uint8_t highest) {
  Data_t& d = Data();
  SortNames(state, [&d, highest](uint32_t a, uint32_t b) {
    return mdb_chr_strncmp_lvls(&d.area, d.names[a].c_str(), d.names[b].c_str(), 0xFFFFFFFFu, highest) < 0;
  });
}

void SortIcu(benchmark::State& state, UCollator* collator) {
  Data_t& d = Data();
  SortNames(state, [&d, collator](uint32_t a, uint32_t b) {
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(collator, d.utf8[a].c_str(), -1, d.utf8[b].c_str(), -1, &status) == UCOL_LESS;
  });
}

void BM_MdbSortPrimary(benchmark::State& state) { SortMdb(state, 0); }
void BM_IcuSortPrimary(benchmark::State& state) { SortIcu(state, Data().primary); }
void BM_MdbSortAllLevels(benchmark::State& state) { SortMdb(state, 2); }
void BM_IcuSortTertiary(benchmark::State& state) { SortIcu(state, Data().tertiary); }

BENCHMARK(BM_MdbSortPrimary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuSortPrimary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MdbSortAllLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuSortTertiary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
