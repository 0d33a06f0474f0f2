// What the brush and pen caches of a map view share: their registration with the view's
// product selection and scale for as long as they live, and the custom cache whose first
// object of a key stays.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "GLO_AutoPtr.h"

namespace tdb {
class ProductSelection_t;
class ProductSelectionListener_t;
}  // namespace tdb

namespace map {

class Scale_t;
class ScaleListener_t;

class StyleCacheRegistration_t {
 public:
  // Registers with the product selection, then with the scale; both must outlive this.
  StyleCacheRegistration_t(tdb::ProductSelection_t const& selection, tdb::ProductSelectionListener_t* productListener,
                           Scale_t const& scale, ScaleListener_t* scaleListener);
  // Leaves the scale (an error there is swallowed: this never throws), then the selection.
  ~StyleCacheRegistration_t();
  StyleCacheRegistration_t(StyleCacheRegistration_t const&) = delete;
  StyleCacheRegistration_t& operator=(StyleCacheRegistration_t const&) = delete;

  Scale_t const& Scale() const { return mScale; }

 private:
  tdb::ProductSelection_t const& mSelection;
  tdb::ProductSelectionListener_t* mProductListener;
  Scale_t const& mScale;
  ScaleListener_t* mScaleListener;
};

// Takes the object over (the pointer is empty afterwards) under the key; a key cached
// already keeps its object and the new one is destroyed.
template <class Key_t, class Object_t>
typename std::map<Key_t, std::unique_ptr<Object_t>>::iterator InsertKeepingFirst(
    std::map<Key_t, std::unique_ptr<Object_t>>& cache, Key_t const& key, glo::AutoPtr<Object_t>& object) {
  std::unique_ptr<Object_t> owned(object.release());
  return cache.try_emplace(key, std::move(owned)).first;
}

}  // namespace map
