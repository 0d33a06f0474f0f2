/*
 * Ties two listeners to a product selection and a scale for the lifetime of one object, adding
 * them in the constructor and removing them in reverse order in the destructor.
 */
#include "MAP_StyleCacheRegistration.h"

#include "MAP_Scale.h"
#include "TDB_ProductDir.h"

namespace map {

StyleCacheRegistration_t::StyleCacheRegistration_t(tdb::ProductSelection_t const& selection,
                                                   tdb::ProductSelectionListener_t* productListener,
                                                   Scale_t const& scale, ScaleListener_t* scaleListener)
    : mSelection(selection), mProductListener(productListener), mScale(scale), mScaleListener(scaleListener) {
  mSelection.AddListener(mProductListener);
  mScale.AddListener(mScaleListener);
}

StyleCacheRegistration_t::~StyleCacheRegistration_t() {
  // Catching here lets the removal from the selection below run even when the scale reports an
  // error.
  try {
    mScale.RemoveListener(mScaleListener);
  } catch (...) {  // NOLINT: a destructor never throws; the cache goes either way
  }
  mSelection.RemoveListener(mProductListener);
}

}  // namespace map
