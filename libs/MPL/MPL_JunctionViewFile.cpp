/*
 * Goes from a family id through the product directory to the name of the family's lane-assist file
 * and opens that file, with an empty pointer for each step that has no answer.
 */
#include "MPL_JunctionViewFile.h"

#include "FIL_FileIntf.h"
#include "MPL_ProductFileFactory.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"

namespace mpl {

glo::AutoPtr<fil::FileIntf_t> JunctionViewFile(unsigned short familyId) {
  tdb::ProductDir_t const& directory = tdb::ProductDir();
  // Checked first, so that FindFamily is asked only for a family that exists.
  if (directory.Families().count(familyId) == 0) return glo::AutoPtr<fil::FileIntf_t>();
  tdb::Family_t const& family = directory.FindFamily(familyId);
  // The lane-assist file of a family holds its junction views.
  tdb::Family_t::OptFile_t const& name = family.LaneAssistFile();
  if (!name.IsKnown()) return glo::AutoPtr<fil::FileIntf_t>();
  return ProductFileFactory().OpenProductFile(family.FileSystemType(), name.Value());
}

glo::AutoPtr<fil::FileIntf_t> JunctionViewFile(unsigned id) {
  // For example, 0x04D20007 gives family 0x04D2, which is 1234.
  return JunctionViewFile(static_cast<unsigned short>(id >> 16));
}

}  // namespace mpl
