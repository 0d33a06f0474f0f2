/*
 * Records a factory's product, base map state and search box on construction, and on destruction
 * redoes just the steps needed to restore them.
 */
#include "MPL_SmartMapFactory.h"

#include <string>

#include "GEO_Position.h"

namespace mpl {

SmartMapFactory_t::SmartMapFactory_t(MapFactory_t factory)
    : mFactory(factory),
      mProductId(factory.ProductId()),
      mBaseMapOpen(factory.HasBaseMap()),
      mSearchBox(factory.BoundingBoxesSearchBox()) {}

SmartMapFactory_t::~SmartMapFactory_t() {
  bool changed = false;
  if (mFactory.ProductId() != mProductId) {
    mFactory.ChangeProduct(mProductId);
    // Forces the steps below even where their own checks see no difference, so the order product,
    // base map, boxes must stay.
    changed = true;
  }
  if (mBaseMapOpen && (changed || !mFactory.HasBaseMap())) {
    mFactory.OpenBaseMap(geo::Position_t(0, 0), 24, std::wstring());
    changed = true;
  }
  if (!mSearchBox.IsEmpty() && (changed || !(mFactory.BoundingBoxesSearchBox() == mSearchBox))) {
    mFactory.InitBoundingBoxes(mSearchBox);
  }
}

}  // namespace mpl
