#include "MPL_Library.h"

#include "GLO_AutoPtr.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_ProductFileFactory.h"
#include "MPL_SearchParameters.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneMapStrategy.h"

namespace mpl {

void InitializeLib() {
  // The time-zone map. The maps databases of installed products (legacy and bundle) and
  // their product information come with their strategies.
  glo::AutoPtr<OpenTimeZoneMapStrategyIntf_t> timeZone(new OpenTimeZoneMapStrategy_t);
  MapsDataFactory().AddOpenTimeZoneMapStrategy(timeZone);
  glo::AutoPtr<OpenProductFileStrategyIntf_t> massStorage(new MassStorageOpenProductFileStrategy_t);
  ProductFileFactory().AddOpenProductFileStrategy(massStorage);
  // The category menu of map features, so that its static nodes are complete before any
  // other thread reads a menu.
  MdbSearchParameters();
  // Made now, on the main thread, rather than by the first thread that asks.
  TimeZone();
}

}  // namespace mpl
