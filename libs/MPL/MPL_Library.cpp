#include "MPL_Library.h"

#include "GLO_AutoPtr.h"
#include "MPL_ProductFileFactory.h"
#include "MPL_SearchParameters.h"
#include "MPL_TimeZone.h"

namespace mpl {

void InitializeLib() {
  // The maps databases of installed products (legacy and bundle) and their product
  // information come with their strategies; the product file factory has its one now.
  glo::AutoPtr<OpenProductFileStrategyIntf_t> massStorage(new MassStorageOpenProductFileStrategy_t);
  ProductFileFactory().AddOpenProductFileStrategy(massStorage);
  // The category menu of map features, so that its static nodes are complete before any
  // other thread reads a menu.
  MdbSearchParameters();
  // Made now, on the main thread, rather than by the first thread that asks.
  TimeZone();
}

}  // namespace mpl
