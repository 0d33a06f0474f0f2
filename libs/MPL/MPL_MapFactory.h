// The map factory: a handle on the calling thread's shared view of the installed map
// products, which the automatic router routes over. No map products are installed on
// this system yet, so a factory has no product (id 0) and opens no map.
#pragma once

namespace mpl {

class MapFactory_t {
 public:
  MapFactory_t() = default;
  // The current map product; 0 for none.
  unsigned int ProductId() const { return mProductId; }
  // Whether a base map is open; never while no map products exist.
  bool HasBaseMap() const { return false; }

 private:
  unsigned int mProductId = 0;
};

// The calling thread's shared map factory.
MapFactory_t MapFactory();

}  // namespace mpl
