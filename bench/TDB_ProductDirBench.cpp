// Building the directory of installed map products from 200 generated bundles of 5
// products each (tools/tdb/make_tdb_fixtures.py --bench: version 2 descriptions, product
// files of a header, two maps under one composite region, copyrights, names and a
// signature). Beside it, in the same run:
//   BM_ReadOnly   the reference: reading and parsing the same 200 description documents
//                 and 1,000 product files, with no directory work (no scan, no maps, no
//                 copies);
//   BM_Directory  the scan of the bundle folder (tdb::InstalledProductsImpl_t) and the
//                 directory built from it (tdb::ProductDir_t), as the first
//                 tdb::ProductDir() of the program does it.
// The goal: BM_Directory at most 1.5 times BM_ReadOnly.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "BIN_FileStream.h"
#include "TDB_InstalledProducts.h"
#include "TDB_ProductBundle.h"
#include "TDB_ProductDir.h"
#include "XML_Lib.h"

namespace tdb_productdirbench {

namespace fs = std::filesystem;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("tdb", 0, std::string(TLX_SOURCE_DIR) + "/resources");
  return sandbox;
}

const fs::path& Bundles() {
  static const fs::path folder = [] {
    const fs::path out = Sandbox().root / "bundles";
    const std::string script = std::string(TLX_SOURCE_DIR) + "/tools/tdb/make_tdb_fixtures.py";
    const pid_t child = fork();
    if (child == 0) {
      execl("/usr/bin/python3", "python3", script.c_str(), "--bench", out.c_str(), "200", "5",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return out;
  }();
  return folder;
}

std::vector<std::wstring> BundleFolders() {
  std::vector<std::wstring> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(Bundles())) {
    folders.push_back(base::string::FromUtf8(entry.path().string()));
  }
  return folders;
}

std::vector<std::wstring> ProductFiles() {
  std::vector<std::wstring> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Bundles())) {
    if (entry.path().extension() == ".tdb") files.push_back(base::string::FromUtf8(entry.path().string()));
  }
  return files;
}

void BM_ReadOnly(benchmark::State& state) {
  const xml::Lib_t lease;
  const std::vector<std::wstring> bundles = BundleFolders();
  const std::vector<std::wstring> files = ProductFiles();
  for (auto _ : state) {
    size_t regions = 0;
    for (const std::wstring& folder : bundles) {
      const tdb::ProductBundle_t bundle(folder);
      benchmark::DoNotOptimize(bundle.IsMp2Bundle());
    }
    for (const std::wstring& path : files) {
      tdb::Product_t product(L"P", L"", L"", path, {}, {}, {}, false, tdb::eDataFormatDefault, tdb::eBundle, {},
                             false);
      bin::ifstream file(path);
      product.Read(file);
      regions += product.Regions().Regions().size();
    }
    benchmark::DoNotOptimize(regions);
  }
  state.counters["bundles"] = static_cast<double>(bundles.size());
  state.counters["product_files"] = static_cast<double>(files.size());
}

void BM_Directory(benchmark::State& state) {
  const xml::Lib_t lease;
  const std::vector<std::wstring> folders{base::string::FromUtf8(Bundles().string())};
  size_t products = 0;
  for (auto _ : state) {
    const tdb::InstalledProductsImpl_t scan(folders);
    const tdb::ProductDir_t directory(scan.Families(), scan.Products());
    products = directory.Products().size();
    benchmark::DoNotOptimize(products);
  }
  state.counters["products"] = static_cast<double>(products);
}

// Alternating, so that a change of the machine's load meets both.
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Directory)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace tdb_productdirbench

BENCHMARK_MAIN();
