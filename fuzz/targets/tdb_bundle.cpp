// Bytes as the description document of a map product bundle (first byte: bit 0 writes it
// as "Info_v2.xml", else as "Info.xml"), in a bundle folder of the scratch folder. The
// bundle is refused with the product library's errors or read into families and products
// whose paths all lie in the bundle folder; a version 2 description takes a family file in
// memory and then lists it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BASE_Utf.h"
#include "TDB_Exception.h"
#include "TDB_MapProductBindings.h"
#include "TDB_ProductBundle.h"
#include "TLX_FuzzSupport.h"
#include "XML_Lib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::filesystem::path folder = scratch / "Fuzz.tmap";
  std::filesystem::create_directories(folder / "p1");
  tlx::fuzz::WriteFile(folder / ((data[0] & 1) != 0 ? "Info_v2.xml" : "Info.xml"), data + 1, size - 1);
  const std::wstring path = base::string::FromUtf8(folder.string()) + L"/";
  try {
    tdb::ProductBundle_t bundle(path);
    tdb::Families_t families;
    tdb::ProductInfos_t products;
    try {
      bundle.Info(families, products);
    } catch (const tdb::BadProductInstallation_t&) {
    } catch (const base::except::OutOfRange_t&) {
    }
    for (const auto& [id, product] : products) {
      tlx::fuzz::Check(product.productFolder.empty() || product.productFolder.rfind(path, 0) == 0,
                       "a product folder lies in the bundle");
      tlx::fuzz::Check(product.productFile.find(L"/..") == std::wstring::npos, "no path climbs out");
    }
    if (bundle.IsMp2Bundle()) {
      bundle.AddFileToMp2Bundle(L"added.file", L"FuzzKind");
      tdb::ProductBundle_t fresh(path);
      const mp2::Family_t& root = bundle.Description().Root().Make<mp2::Family_t>();
      tlx::fuzz::Check(bundle.IsFileAddedToMp2Bundle(L"ADDED.file", L"fuzzkind") ==
                           (root.ID.IsKnown() && root.Files.IsKnown()),
                       "an added family file is listed exactly when the description has an id and files");
      tlx::fuzz::Check(!fresh.IsFileAddedToMp2Bundle(L"added.file", L"FuzzKind"), "nothing is written to disk");
    }
  } catch (const tdb::BadProductInstallation_t&) {
  }
  scratch.Clear();
  return 0;
}
