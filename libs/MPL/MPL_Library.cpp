#include "MPL_Library.h"

#include "GLO_AutoPtr.h"
#include "MPL_InstalledProductInfo.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_MdrSearchParameters.h"
#include "MPL_OpenMapsDbStrategies.h"
#include "MPL_ProductFileFactory.h"
#include "MPL_SearchParameters.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneMapStrategy.h"

namespace mpl {

void InitializeLib() {
  // The maps databases of installed products, legacy asked first, then the time-zone map
  // and the product information of installed products.
  glo::AutoPtr<OpenMapsDbStrategyIntf_t> legacy(new LegacyOpenMapsDbStrategy_t);
  MapsDataFactory().AddOpenMapsDbStrategy(legacy);
  glo::AutoPtr<OpenMapsDbStrategyIntf_t> bundle(new BundleOpenMapsDbStrategy_t);
  MapsDataFactory().AddOpenMapsDbStrategy(bundle);
  glo::AutoPtr<OpenTimeZoneMapStrategyIntf_t> timeZone(new OpenTimeZoneMapStrategy_t);
  MapsDataFactory().AddOpenTimeZoneMapStrategy(timeZone);
  glo::AutoPtr<LoadProductInfoStrategyIntf_t> installed(new LoadInstalledProductInfoStrategy_t);
  MapsDataFactory().AddLoadProductInfoStrategy(installed);
  glo::AutoPtr<OpenProductFileStrategyIntf_t> massStorage(new MassStorageOpenProductFileStrategy_t);
  ProductFileFactory().AddOpenProductFileStrategy(massStorage);
  // The category menu of map features, so that its static nodes are complete before any
  // other thread reads a menu.
  MdbSearchParameters();
  // The directory menu's static nodes likewise: one menu made and dropped at once.
  { MdrSearchParameters_t const directory; }
  // Made now, on the main thread, rather than by the first thread that asks.
  TimeZone();
}

}  // namespace mpl
