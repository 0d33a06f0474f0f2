/*
 * Turns a product, a family or a path into an opened maps database, for two storage layouts. The
 * bundle strategy wraps a folder directly; the legacy strategy stacks a file medium, a disk and an
 * image database on one file. Both end in a MapsDatabase_t that holds the matching implementation,
 * so callers need not know the layout once it is open. SupportsInstallType tells which install
 * type a strategy serves, and must agree with the product before the other methods are used.
 */
#include "MPL_OpenMapsDbStrategies.h"

#include "BASE_Exception.h"
#include "DSK_Disk.h"
#include "DSK_Media.h"
#include "MPL_FileMedia.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "THR_Cancel.h"
#include "WIN_ResourceString.h"

namespace mpl {

namespace mpl_open_maps_db_strategies {

// A read-only file medium over the image file, the disk image on it and the maps database
// of its first partition. The medium keeps its own copy of the cancel test.
MapsDatabase_t OpenDatabaseImage(std::wstring const& imagePath, std::wstring const& mediaText,
                                 glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter,
                                 thr::CancelRequested_t const& cancel) {
  // The medium reads on after this function has returned, when the caller's test may be gone, so
  // it gets a clone and not a reference.
  glo::AutoPtr<thr::CancelRequested_t> test = cancel.Clone();
  glo::SmartPtr_t<dsk::Media_t> const media(new FileMedia_t(imagePath, true, mediaText, prompter, test));
  // The disk takes the medium and the database takes the disk, both through smart pointers, so the
  // chain stays alive with the returned database after these locals are gone.
  dsk::DiskPtr_t const disk(new dsk::Disk_t(media, 64));
  return MapsDatabase_t(glo::SmartPtr_t<MapsDatabaseIntf_t const>(new MapsDatabaseImage_t(disk)));
}

// The folder is passed on as given; any trailing separator has to be in the caller's string.
MapsDatabase_t OpenBundle(std::wstring const& folder) {
  return MapsDatabase_t(glo::SmartPtr_t<MapsDatabaseIntf_t const>(new MapsDatabaseBundle_t(folder)));
}

// Makes a new prompter for each call, because an AutoPtr has a single owner and the medium takes
// it over.
glo::AutoPtr<dsk::MediaPrompterIntf_t> NewPrompter() {
  return glo::AutoPtr<dsk::MediaPrompterIntf_t>(new dsk::MediaPrompter_t);
}

// The text a medium of the product shows when it has to ask for itself.
std::wstring MediaText(tdb::Product_t const& product, std::wstring const& mediaName) {
  // The product name is filled into the resource text, and the medium's name follows directly, so
  // any space between them has to come from the resource.
  return win::ResourceString(L"mpl", L"IDS_MPL_361", __FILE__, static_cast<unsigned short>(__LINE__),
                             product.Name()) +
         mediaName;
}

}  // namespace mpl_open_maps_db_strategies

MapsDatabase_t BundleOpenMapsDbStrategy_t::OpenMapsDatabase(tdb::Product_t const& product,
                                                            std::wstring const& imageName,
                                                            std::wstring const&) const {
  return mpl_open_maps_db_strategies::OpenBundle(product.Directory() + imageName + L"/");
}

MapsDatabase_t BundleOpenMapsDbStrategy_t::OpenMapsDatabase(tdb::Product_t const& product,
                                                            std::wstring const& imageName,
                                                            std::wstring const& mediaName,
                                                            glo::AutoPtr<dsk::MediaPrompterIntf_t>,
                                                            thr::CancelRequested_t const&) const {
  // Forwards to the shorter overload, so both find the same folder by the same path rule.
  return OpenMapsDatabase(product, imageName, mediaName);
}

MapsDatabase_t BundleOpenMapsDbStrategy_t::OpenMapsDatabase(std::wstring const& path) const {
  return mpl_open_maps_db_strategies::OpenBundle(path);
}

MapsDatabase_t BundleOpenMapsDbStrategy_t::OpenMdrDatabase(tdb::Family_t const& family,
                                                           thr::CancelRequested_t const&) const {
  // Precondition: the family has a search index folder, as its value is taken without a test. The
  // same holds for the legacy strategy.
  return mpl_open_maps_db_strategies::OpenBundle(family.SearchIndexFolder().Value());
}

MapsDatabase_t BundleOpenMapsDbStrategy_t::OpenBaseMapDatabase(tdb::Product_t const& product,
                                                               std::wstring const&) const {
  // The base map's folder is complete in itself: no image name is appended, and the media name is
  // not needed.
  return mpl_open_maps_db_strategies::OpenBundle(product.BaseMapDirectory());
}

bool BundleOpenMapsDbStrategy_t::SupportsInstallType(tdb::InstallType_t type) const { return type == tdb::eBundle; }

// With the data folder /data/p and the image name D1 this gives /data/p/D1.img. Both product
// overloads below build their path here, so they cannot drift apart.
std::wstring LegacyOpenMapsDbStrategy_t::ImagePath(tdb::Product_t const& product, std::wstring const& imageName) {
  // Joined with the platform's separator: a backslash would be part of the file name here.
  return product.Directory() + L"/" + imageName + L".img";
}

MapsDatabase_t LegacyOpenMapsDbStrategy_t::OpenMapsDatabase(tdb::Product_t const& product,
                                                            std::wstring const& imageName,
                                                            std::wstring const& mediaName) const {
  using namespace mpl_open_maps_db_strategies;
  return OpenDatabaseImage(ImagePath(product, imageName), MediaText(product, mediaName), NewPrompter(),
                           thr::CancelRequestedFunctor_t());
}

MapsDatabase_t LegacyOpenMapsDbStrategy_t::OpenMapsDatabase(tdb::Product_t const& product,
                                                            std::wstring const& imageName,
                                                            std::wstring const& mediaName,
                                                            glo::AutoPtr<dsk::MediaPrompterIntf_t>,
                                                            thr::CancelRequested_t const& cancel) const {
  using namespace mpl_open_maps_db_strategies;
  // Differs from the overload above in the cancel test alone: here the caller's own test is cloned
  // into the medium, so a long read can be stopped from outside.
  return OpenDatabaseImage(ImagePath(product, imageName), MediaText(product, mediaName), NewPrompter(), cancel);
}

MapsDatabase_t LegacyOpenMapsDbStrategy_t::OpenMapsDatabase(std::wstring const&) const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

MapsDatabase_t LegacyOpenMapsDbStrategy_t::OpenMdrDatabase(tdb::Family_t const& family,
                                                           thr::CancelRequested_t const& cancel) const {
  using namespace mpl_open_maps_db_strategies;
  // For a legacy family the value called a folder is used as the path of the image file itself,
  // with nothing appended. The media text is empty, as there is no product at hand to name in it.
  return OpenDatabaseImage(family.SearchIndexFolder().Value(), std::wstring(), NewPrompter(), cancel);
}

MapsDatabase_t LegacyOpenMapsDbStrategy_t::OpenBaseMapDatabase(tdb::Product_t const& product,
                                                               std::wstring const& mediaName) const {
  using namespace mpl_open_maps_db_strategies;
  // Here too the value called a directory is the image file's path. The media name is shown as it
  // is, without the product's text from MediaText, and the read cannot be cancelled.
  return OpenDatabaseImage(product.BaseMapDirectory(), mediaName, NewPrompter(), thr::CancelRequestedFunctor_t());
}

bool LegacyOpenMapsDbStrategy_t::SupportsInstallType(tdb::InstallType_t type) const { return type == tdb::eLegacy; }

}  // namespace mpl
