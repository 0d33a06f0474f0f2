/*
 * Prepares a selection's traffic and type files, family by family. TrafficBuilder_t trims each
 * installed traffic file to the selected map numbers, writing a temporary file that it owns once
 * finished; progress and cancelling travel through a callback with an untyped data pointer.
 * TypeBuilder_t only collects the paths of installed files.
 */
#include "MIC_TrafficBuilder.h"

#include "BASE_Exception.h"
#include "FIL_Exception.h"
#include "GLO_Exception.h"
#include "MIC_FamilyMaps.h"
#include "MIC_ProcessLock.h"
#include "MIC_TempFiles.h"
#include "MPL_TrafficMessaging.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TRF_Reader.h"
#include "TRF_Trimmer.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace mic {

namespace mic_traffic_builder {

// The last traffic progress passed on (process-wide: one traffic build at a time).
uint8_t scLastPercent = 101;

tdb::Family_t const& InstalledFamily(uint16_t familyId) {
  tdb::ProductDir_t const& products = tdb::ProductDir();
  if (products.Families().count(familyId) == 0) BASE_THROW(base::except::Assert_t);
  return products.FindFamily(familyId);
}

}  // namespace mic_traffic_builder

TrafficBuilder_t::TrafficBuilder_t(thr::Progress_t& progress, thr::CancelRequested_t const& cancel,
                                   gdb::Database_t const& selection) {
  ProcessGuard_t const guard(ProcessLock());
  Build(progress, cancel, selection);
}

void TrafficBuilder_t::Build(thr::Progress_t& progress, thr::CancelRequested_t const& cancel,
                             gdb::Database_t const& selection) {
  using mic_traffic_builder::scLastPercent;
  FamilyMaps_t const families(selection, cancel);
  progress.Total(100);
  progress.Completed(0);
  // 101 is outside the percent range, so it equals no reported value.
  scLastPercent = 101;
  CallbackData_t data{&progress, &cancel};
  for (auto const& [familyId, numbers] : families) {
    tdb::Family_t const& family = mic_traffic_builder::InstalledFamily(familyId);
    if (!family.TrafficFile().IsKnown() || !win::FileExists(family.TrafficFile().Value())) continue;
    std::wstring const path = win::AppTempPath() + EightDigits(familyId) + L".TRF";
    // Until the path is in mFiles, the handlers below must delete the file themselves. The flag
    // keeps them from touching the path when creating it failed.
    bool created = false;
    try {
      mpl::TrafficMessaging_t traffic(family.TrafficFile().Value());
      CreateExclusiveFile(path);
      created = true;
      // Reset for each family, so a first report of 0 percent is not passed on.
      scLastPercent = 0;
      trf::Trimmer_t trimmer(&traffic.WorkArea());
      trimmer.TrimTrf(path, numbers, &TrafficBuilder_t::TrimProgressCallback, &data);
      // A result without content is deleted and not listed.
      if (trimmer.is_empty) {
        win::RemoveFile(path);
      } else {
        mFiles.files.push_back(path);
      }
    } catch (trf::Assert_t const& e) {
      if (created) RemoveListedFiles({path});
      throw glo::Exception_t(e.File().c_str(), static_cast<uint16_t>(e.Line()), e.Message());
    } catch (fil::FileNotFound_t const&) {
      // The family's traffic file went away: the image goes without it.
      if (created) RemoveListedFiles({path});
    } catch (...) {
      // A cancel thrown in the callback also comes here once it leaves the trimmer; the unfinished
      // file goes and the exception travels on.
      if (created) RemoveListedFiles({path});
      throw;
    }
  }
}

// Forwards a value only when it differs from the caller's last one, but asks for a cancel on every
// call. Cancelling leaves by glo::Terminate_t; the return value is always true.
bool PassProgress(void* data, uint8_t value, uint8_t& last) {
  if (data == nullptr) BASE_THROW(base::except::Assert_t);
  auto const& pair = *static_cast<CallbackData_t*>(data);
  if (value != last) {
    pair.progress->Completed(value);
    last = value;
  }
  if ((*pair.cancel)()) BASE_THROW(glo::Terminate_t);
  return true;
}

bool TrafficBuilder_t::TrimProgressCallback(uint8_t percent, void* data) {
  return PassProgress(data, percent, mic_traffic_builder::scLastPercent);
}

TypeBuilder_t::TypeBuilder_t(thr::CancelRequested_t const& cancel, gdb::Database_t const& selection) {
  for (uint16_t const familyId : FamilyIdList_t(selection, cancel)) {
    if (cancel()) throw glo::ExitThread_t();
    tdb::Family_t const& family = mic_traffic_builder::InstalledFamily(familyId);
    if (family.DrawingTypesFile().IsKnown() && win::FileExists(family.DrawingTypesFile().Value())) {
      // This is the installed file itself, not a copy, so the paths in this list must not be
      // deleted.
      mFiles.push_back(family.DrawingTypesFile().Value());
    }
  }
}

}  // namespace mic
