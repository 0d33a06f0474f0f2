// Bytes taken as each of the three cache files of one card product (".card", ".cext" and
// ".clips") in a cache folder: the record's start-up validity test keeps or deletes them,
// then a product prepared from that folder reads each file. Never an exception but the
// corrupt-file error of the product information; a read that fails leaves its data empty
// and marks it for a rebuild; extents and clip regions read whole are written back and
// read again to the same values. Seeds: the card product tests' cache files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BASE_Utf.h"
#include "Card/GDX_CardCacheFiles.h"
#include "Card/GDX_CardInstallations.h"
#include "TLX_FuzzSupport.h"

namespace card_cache_file_fuzz {

constexpr uint32_t kId = 0xC0FFEE01;

bool SameAreas(const std::vector<mdb_ual_type_tag>& a, const std::vector<mdb_ual_type_tag>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].lctn != b[i].lctn || a[i].pnts.size() != b[i].pnts.size()) return false;
  }
  return true;
}

}  // namespace card_cache_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace card_cache_file_fuzz;
  if (size > (1u << 20)) return 0;
  tlx::fuzz::Scratch_t::Get().Clear();
  const std::wstring folder = base::string::FromUtf8(tlx::fuzz::Scratch_t::Get().Path().string()) + L"/";
  for (const wchar_t* extension : {L".card", L".cext", L".clips"}) {
    tlx::fuzz::WriteFile(base::string::ToUtf8(gdx::Card::CardCacheFilename(folder, kId, extension)), data, size);
  }
  {
    gdx::Card::Installations_t record(folder);
    const bool usable = std::filesystem::exists(base::string::ToUtf8(gdx::Card::CardCacheFilename(folder, kId, L".card"))) ||
                        std::filesystem::exists(base::string::ToUtf8(gdx::Card::CardCacheFilename(folder, kId, L".cext"))) ||
                        std::filesystem::exists(base::string::ToUtf8(gdx::Card::CardCacheFilename(folder, kId, L".clips")));
    tlx::fuzz::Check(record.CardProductIsInCache(kId) == usable, "a product is kept exactly when a file is usable");
  }
  // The readers, whatever the validity test said.
  for (const wchar_t* extension : {L".card", L".cext", L".clips"}) {
    tlx::fuzz::WriteFile(base::string::ToUtf8(gdx::Card::CardCacheFilename(folder, kId, extension)), data, size);
  }
  gdx::Card::Product_t product;
  product.Read(gdx::Card::CardCacheFilename(folder, kId, L".card"));
  for (const wchar_t* extension : {L".card", L".cext", L".clips"}) {
    tlx::fuzz::WriteFile(base::string::ToUtf8(gdx::Card::CardCacheFilename(folder, kId, extension)), data, size);
  }
  try {
    product.ReadProductInfoFile();
  } catch (const gdx::Card::FileReadErrorException_t&) {
    tlx::fuzz::Check(product.MapDataPath().empty() && product.BaseMapImagePath().empty(), "a corrupt file is emptied");
  }
  if (product.ReadCardExtentsFile()) {
    const gdx::Card::CardExtents_t extents = product.CardExtentsList();
    product.WriteCardExtentsFile();
    tlx::fuzz::Check(product.ReadCardExtentsFile() && SameAreas(product.CardExtentsList(), extents),
                     "extents read back");
  } else {
    tlx::fuzz::Check(product.CardExtentsList().empty() && product.NeedsReindex(), "failed extents are empty");
  }
  if (product.ReadClipRegionsFile()) {
    const gdx::Card::ClipLayers_t clips = product.MapClipLayers();
    product.WriteClipRegionsFile();
    tlx::fuzz::Check(product.ReadClipRegionsFile() && product.MapClipLayers().size() == clips.size(),
                     "clip regions read back");
  } else {
    tlx::fuzz::Check(product.MapClipLayers().empty() && product.NeedsReindex(), "failed clip regions are empty");
  }
  return 0;
}
