/*
 * Builds a list of file sizes and turns it into image bytes through the block layout.
 * GetSizeEstimate first appends search-index and traffic sizes for each family of the selection;
 * GetMapsSize starts from an empty list. Both then go through LaidOut, which adds the remaining
 * files and sums the blocks. The process lock is held from the first size to the result.
 */
#include "MIC_SizeEstimate.h"

#include <vector>

#include "DSK_PartitionParams.h"
#include "GLO_Exception.h"
#include "MIC_FamilyMaps.h"
#include "MIC_IndexBuilder.h"
#include "MIC_MapBuilder.h"
#include "MIC_ProcessLock.h"
#include "MPL_TrafficMessaging.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "TRF_Reader.h"
#include "TRF_Trimmer.h"
#include "WIN_FileOps.h"
#include "WIN_TempFile.h"

namespace mic {

namespace mic_size_estimate {

// The bytes of the layout of the sizes, the trial description file and the type files
// added: its blocks times the block size.
uint64_t LaidOut(std::vector<uint64_t>& sizes, gdb::Database_t const& selection, bool demSupported,
                 bool omitNodFiles) {
  {
    // The inner scope ends the trial file's lifetime before the layout is computed; by then its
    // size is already in the list.
    win::SmartTempFile_t const trial(L"doc", 0);
    GetMapSizes(sizes, selection, trial.Path(), demSupported, omitNodFiles);
  }
  return LaidOutBytes(sizes);
}

void AppendTrafficEstimate(tdb::Family_t const& family, std::vector<uint32_t> const& numbers,
                           std::vector<uint64_t>& sizes) {
  // A family without a traffic file, or whose file is not on disk, adds no entry at all.
  if (!family.TrafficFile().IsKnown() || !win::FileExists(family.TrafficFile().Value())) return;
  mpl::TrafficMessaging_t traffic(family.TrafficFile().Value());
  try {
    trf::Trimmer_t trimmer(&traffic.WorkArea());
    sizes.push_back(static_cast<uint32_t>(trimmer.EstimateSize(numbers)));
  } catch (trf::Assert_t const& e) {
    // Rethrown as glo::Exception_t, the type that SplitDatabaseImpl turns into a false result.
    throw glo::Exception_t(e.File().c_str(), static_cast<uint16_t>(e.Line()), e.Message());
  }
}

}  // namespace mic_size_estimate

uint64_t LaidOutBytes(std::vector<uint64_t> const& sizes) {
  dsk::UsedBlocks_t const used(std::vector<unsigned long>(sizes.begin(), sizes.end()));
  // The shift counts 512-byte sectors per block: 10 blocks with a shift of 3 are 80 sectors, or
  // 40960 bytes. The cast comes before the shift, because 0x800000 sectors times 512 would wrap to
  // 0 in 32 bits.
  return (static_cast<uint64_t>(used.TotalBlocks()) << used.BlockShift()) * 512u;
}

uint64_t GetSizeEstimate(gdb::Database_t const& selection, bool demSupported, bool omitNodFiles) {
  ProcessGuard_t const guard(ProcessLock());
  thr::CancelRequestedFunctor_t const never;
  std::vector<uint64_t> sizes;
  tdb::ProductDir_t const& products = tdb::ProductDir();
  for (auto const& [familyId, numbers] : FamilyMaps_t(selection, never)) {
    if (products.Families().count(familyId) == 0) BASE_THROW(base::except::Assert_t);
    tdb::Family_t const& family = products.FindFamily(familyId);
    AppendSearchIndexEstimate(family, numbers, sizes);
    mic_size_estimate::AppendTrafficEstimate(family, numbers, sizes);
  }
  return mic_size_estimate::LaidOut(sizes, selection, demSupported, omitNodFiles);
}

uint64_t GetMapsSize(gdb::Database_t const& selection, bool demSupported, bool omitNodFiles) {
  ProcessGuard_t const guard(ProcessLock());
  std::vector<uint64_t> sizes;
  return mic_size_estimate::LaidOut(sizes, selection, demSupported, omitNodFiles);
}

}  // namespace mic
