// Seeds of the card cache file target: the cache files of a card product as the card
// product tests write them (product information, extents with outlines, clip regions, an
// empty extents file, and the product information file of another product).
#include <fstream>
#include <iterator>

#include "BASE_Utf.h"
#include "Card/GDX_CardCacheFiles.h"
#include "Card/GDX_CardInstallations.h"
#include "FUZZ_Seeds.h"
#include "GDX_CardTestSupport.h"
#include "TLX_TestFolder.h"

namespace tlx::fuzz {

Seeds_t CardCacheFileSeeds() {
  tlx::test::TempFolder_t folder("card_cache_seeds_");
  const std::wstring cache = folder.PathOf("");
  const uint32_t id = 0xC0FFEE01;
  gdx::Card::Product_t product(id, tdb::eLocalFileSystem, L"/media/CARD/Talvex/gmapsupp.img");
  product.Read(gdx::Card::CardCacheFilename(cache, id, L".card"));
  gdx_card_test::Describe(product, id, L"/media/CARD/Talvex/gmapsupp.img");
  product.CardExtentsList() = gdx_card_test::Extents();
  product.CardExtentsUpdateComplete();
  product.MapClipLayers() = gdx_card_test::ClipLayers();
  product.ClipRegionsUpdateComplete();
  gdx::Card::Product_t empty;
  empty.Read(gdx::Card::CardCacheFilename(cache, id + 1, L".card"));
  empty.CardExtentsUpdateComplete();
  // A product information file of another product: read under the target's id it is corrupt.
  gdx::Card::Product_t other(id + 2, tdb::eLocalFileSystem, L"/media/CARD/Talvex/gmapsupp.img");
  other.Read(gdx::Card::CardCacheFilename(cache, id + 2, L".card"));
  gdx_card_test::Describe(other, id + 2, L"/media/CARD/Talvex/gmapsupp.img");
  auto bytes = [&](uint32_t of, const wchar_t* extension) {
    std::ifstream in(base::string::ToUtf8(gdx::Card::CardCacheFilename(cache, of, extension)), std::ios::binary);
    return SeedBytes_t(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  Seeds_t seeds;
  seeds.emplace_back("product.card", bytes(id, L".card"));
  seeds.emplace_back("extents.cext", bytes(id, L".cext"));
  seeds.emplace_back("clips.clips", bytes(id, L".clips"));
  seeds.emplace_back("empty.cext", bytes(id + 1, L".cext"));
  seeds.emplace_back("other-product.card", bytes(id + 2, L".card"));
  return seeds;
}

}  // namespace tlx::fuzz
