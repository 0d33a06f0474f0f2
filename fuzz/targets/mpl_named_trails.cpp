// Bytes as a family's named-trail database: the family's file in the product directory,
// opened by the thread's named-trail manager and searched by box (several boxes) and by
// name, then every trail found asked for its information, icon and segments. Only empty
// results, false or the map layer's exceptions may come out; texts stay terminated inside
// their fields and the manager keeps at most one file registered.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_Exception.h"
#include "MDB_SqlFileSystem.h"
#include "MPL_NamedTrails.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TLX_FuzzSupport.h"

namespace mpl_named_trails_fuzz {

constexpr uint32_t kProduct = 0x00440001;

geo::Box_t Box(int32_t south, int32_t west, int32_t north, int32_t east) {
  return geo::Box_t(geo::Position_t(geo::Semicircle_t(north), geo::Semicircle_t(east)),
                    geo::Position_t(geo::Semicircle_t(south), geo::Semicircle_t(west)));
}

// The family whose named-trails file is the scratch file, in a directory of this product only.
std::string const& TrailsPath() {
  static std::string const path = [] {
    std::string p = (tlx::fuzz::Scratch_t::Get() / "trails.db").string();
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::SetProductReader([] { return std::vector<tdb::Product_t>{}; });
    geo::Box_t const world = Box(-(1 << 30), INT32_MIN, 1 << 30, INT32_MAX);
    tdb::Product_t const product(L"Trails", kProduct, 0, tdb::Version_t(100), tdb::eDataFormatDefault, tdb::eBundle,
                                 tdb::eMapSeries0, world, world, false, true, false, 1252, L"/nonexistent", L"", 0,
                                 tdb::Copyright_t(), nullptr);
    tdb::Family_t::KeyedFiles_t files{{tdb::gcTrailsKey, base::string::FromUtf8(p)}};
    tdb::ProductDir().AddProduct(
        tdb::Family_t(kProduct >> 16, L"Trails", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {}, files), product);
    return p;
  }();
  return path;
}

void Searches() {
  mpl::NamedTrailSearch_t const& search = mpl::NamedTrailSearch();
  std::vector<uint32_t> keys;
  for (geo::Box_t const& box : {Box(0, 0, 100, 100), Box(-1000000, -1000000, 1000000, 1000000),
                                Box(-(1 << 30), INT32_MIN, 1 << 30, INT32_MAX)}) {
    std::vector<uint32_t> const found = search.FindTrails(kProduct, box, 16);
    tlx::fuzz::Check(found.size() <= 16, "no more keys than asked for");
    keys.insert(keys.end(), found.begin(), found.end());
  }
  for (wchar_t const* name : {L"a", L"%", L"_'\\"}) {
    std::vector<uint32_t> const found = search.FindTrailsByName(kProduct, Box(0, 0, 0, 0), name, 16);
    tlx::fuzz::Check(found.size() <= 16, "no more keys than asked for");
    keys.insert(keys.end(), found.begin(), found.end());
  }
  for (std::size_t i = 0; i < keys.size() && i < 8; ++i) {
    MDB_trail_type info;
    if (search.GetTrailInfo(kProduct, keys[i], info)) {
      tlx::fuzz::Check(std::memchr(info.name, 0, sizeof info.name) != nullptr, "name terminated");
      tlx::fuzz::Check(std::memchr(info.description, 0, sizeof info.description) != nullptr, "description terminated");
    }
    std::vector<uint8_t> icon{7};
    if (!search.GetTrailIcon(kProduct, keys[i], icon)) tlx::fuzz::Check(icon.size() == 1, "icon left as it was");
    search.FindTrailSegments(kProduct, keys[i]);
  }
}

}  // namespace mpl_named_trails_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mpl_named_trails_fuzz;
  std::string const& path = TrailsPath();
  mpl::NamedTrailDbManager().Close();  // the file is rewritten below: no connection may outlive it
  tlx::fuzz::WriteFile(path, data, size);
  try {
    Searches();
  } catch (glo::Exception_t const&) {
    // a file the engine cannot open as a database: the map layer's exception
  }
  tlx::fuzz::Check(mpl::NamedTrailDbManager().Registry().GetNumFiles() <= 1, "at most one file registered");
  mpl::NamedTrailDbManager().Close();
  return 0;
}
