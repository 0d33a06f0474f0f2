// The route and map-product helpers of the device file entry points: which routes none of
// a set of map products can recalculate, and which card product suits a recalculation.
#include "GDX_DeviceFiles.h"

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_RouteNode.h"
#include "Card/GDX_CardInstallations.h"
#include "GEO_Box.h"
#include "GEO_Semidiff.h"
#include "GLO_Optional.h"
#include "MPL_Map.h"
#include "MPL_MapFactory.h"

namespace gdx {
namespace gdx_device_files {

// Whether the product has a map with the node's map id among the maps around the node.
// Any failure while opening the product or its maps counts as no match.
bool ProductHasMapOfNode(uint32_t productId, const gdb::RouteNode_t& node) {
  try {
    mpl::MapFactory_t factory = mpl::UniqueMapFactory();
    factory.ChangeProduct(productId);
    factory.OpenBaseMap(node.Position(), 24, L"");
    geo::Box_t box;
    box.InitBox(node.Position(), geo::Semidiff_t(100), geo::Semidiff_t(100));
    factory.InitBoundingBoxes(box);
    for (const auto& entry : factory.BoundingBoxes()) {
      const mpl::Map_t map = factory.OpenMap(entry.first, glo::Optional_t<unsigned int>(), L"");
      if (map.Id() == node.MapId()) return true;
    }
  } catch (...) {
    // Fall through: this product does not match.
  }
  return false;
}

}  // namespace gdx_device_files

void FindRoutesWithNoMatchingMaps(const gdb::Database_t& database, const std::vector<uint32_t>& productIds,
                                  std::set<gdb::RouteId_t>& out) {
  for (gdb::rte_iterator it = database.rte_begin(); it != database.rte_end(); ++it) {
    const gdb::Route_t& route = it->second;
    if (route.IsDirectRoute() || route.total_size() < 2) continue;
    const gdb::RouteNode_t* node = nullptr;
    for (const gdb::RoutePointIntf_t& point : route) {
      if (point.IsRouteNode()) {
        node = &point.RouteNode();
        break;
      }
    }
    if (node == nullptr || node->MapId() == 0) continue;
    bool matched = false;
    for (const uint32_t productId : productIds) {
      if (gdx_device_files::ProductHasMapOfNode(productId, *node)) {
        matched = true;
        break;
      }
    }
    if (!matched) out.insert(it->first);
  }
}

}  // namespace gdx

namespace gdx {

uint32_t RecommendedDeviceMapForRouteRecalc(const std::vector<uint32_t>& productIds) {
  BASE_ASSERT(!productIds.empty());
  Card::Installations_t& installations = Card::Installations();
  for (const uint32_t productId : productIds) BASE_ASSERT(installations.CardProductIsActive(productId));
  uint32_t recommended = 0;
  std::size_t most = 0;
  for (const uint32_t productId : productIds) {
    const std::size_t count = installations.BoundingBoxes(productId).size();
    if (count > most) {
      most = count;
      recommended = productId;
    }
  }
  return recommended;
}

}  // namespace gdx
