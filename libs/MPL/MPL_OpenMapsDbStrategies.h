// The two ways installed map products keep their map images: a bundle product keeps each
// image as a folder of map files, a legacy product as one disk-image file "<image>.img" in
// its data folder. Each strategy turns the maps data factory's requests into an opened
// maps database for its layout; start-up registers the legacy strategy before the bundle
// strategy.
#pragma once

#include "MPL_MapsDataFactory.h"

namespace mpl {

class BundleOpenMapsDbStrategy_t : public OpenMapsDbStrategyIntf_t {
 public:
  // The folder of the data folder path immediately followed by the image name and "/".
  MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                  std::wstring const& mediaName) const override;
  // The same folder; prompter and cancel test are not used (a folder is read at once).
  MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                  std::wstring const& mediaName, glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter,
                                  thr::CancelRequested_t const& cancel) const override;
  MapsDatabase_t OpenMapsDatabase(std::wstring const& path) const override;
  MapsDatabase_t OpenMdrDatabase(tdb::Family_t const& family, thr::CancelRequested_t const& cancel) const override;
  MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const& product, std::wstring const& mediaName) const override;
  bool SupportsInstallType(tdb::InstallType_t type) const override;
};

class LegacyOpenMapsDbStrategy_t : public OpenMapsDbStrategyIntf_t {
 public:
  // The image file "<data folder>/<image name>.img", read with a medium that asks nothing
  // and is never cancelled.
  MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                  std::wstring const& mediaName) const override;
  // The same file; a cancel requested through the caller's test stops the read with
  // glo::Terminate_t. The prompter handed in is not used.
  MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                  std::wstring const& mediaName, glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter,
                                  thr::CancelRequested_t const& cancel) const override;
  // Legacy products have no bundle folders: a broken precondition.
  MapsDatabase_t OpenMapsDatabase(std::wstring const& path) const override;
  MapsDatabase_t OpenMdrDatabase(tdb::Family_t const& family, thr::CancelRequested_t const& cancel) const override;
  MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const& product, std::wstring const& mediaName) const override;
  bool SupportsInstallType(tdb::InstallType_t type) const override;

  // The image file of a product's map image.
  static std::wstring ImagePath(tdb::Product_t const& product, std::wstring const& imageName);
};

}  // namespace mpl
