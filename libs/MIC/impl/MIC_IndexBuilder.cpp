#include "MIC_IndexBuilder.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GLO_Exception.h"
#include "MDR_Exception.h"
#include "MDR_Md2Builder.h"
#include "MDR_Trimmer.h"
#include "MIC_FamilyMaps.h"
#include "MIC_ProcessLock.h"
#include "MIC_TempFiles.h"
#include "MIC_TrafficBuilder.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_MdrMapCache.h"
#include "TDB_Exception.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace mic {

namespace mic_index_builder {

// The last value reported, and whether the companion build (1) or the trim (0) reports:
// process-wide, one search-index build at a time.
uint8_t gLastPercent = 101;
uint8_t gProgressOffset = 0;

constexpr int kCreateRetries = 10;

[[noreturn]] void Rethrow(mdr::Exception_t const& e) {
  throw glo::Exception_t(e.File().c_str(), e.Line(), std::string(e.what()));
}

void TrimIndex(MDB_mdr_work_area_type& workArea, std::wstring const& path, std::vector<uint32_t> const& numbers,
               void* data) {
  try {
    mdr::Trimmer_t trimmer(workArea);
    trimmer.TrimMdr(path, numbers, &IndexBuilder_t::TrimProgressCallback, data);
  } catch (mdr::Exception_t const& e) {
    Rethrow(e);
  }
}

// False when the companion build failed.
bool BuildCompanion(MDB_mdr_work_area_type& workArea, std::wstring const& path, void* data) {
  try {
    md2::builder_t builder(workArea);
    builder.build(path, &IndexBuilder_t::TrimProgressCallback, data);
    return true;
  } catch (mdr::Exception_t const&) {
    return false;
  }
}

uint32_t EstimateIndex(MDB_mdr_work_area_type& workArea, std::vector<uint32_t> const& numbers) {
  try {
    mdr::Trimmer_t trimmer(workArea);
    return trimmer.EstimateSize(numbers);
  } catch (mdr::Exception_t const& e) {
    Rethrow(e);
  }
}

// Removes what is at the path: a link itself (never what it points to), or a folder with
// its contents. win::FileError_t when that fails, and when something other than a folder
// or a link holds the name: that folder cannot be cleared (nor created) either.
void RemoveEntry(std::wstring const& path) {
  std::string const bytes = base::string::ToUtf8(path.substr(0, path.size() - 1));
  std::error_code error;
  std::filesystem::file_status const status = std::filesystem::symlink_status(bytes, error);
  if (error || !std::filesystem::exists(status)) return;
  if (std::filesystem::is_symlink(status)) {
    if (!std::filesystem::remove(bytes, error) || error) BASE_THROW(win::FileError_t, L"cannot remove", path);
    return;
  }
  if (!std::filesystem::is_directory(status)) BASE_THROW(win::FileError_t, L"not a folder", path);
  win::RemoveFolderAndContents(path);
}

// The folder, emptied and created anew: the first one, or the second when the first
// cannot be cleared. The removal removes links themselves and never follows them.
std::wstring PrepareFolder() {
  std::wstring const base = win::AppTempPath();
  std::wstring folder = base + L"GdxIndexBuilder/";
  try {
    RemoveEntry(folder);
  } catch (win::FileError_t const&) {
    std::wstring const second = base + L"GdxIndexBuilder2/";
    RemoveEntry(second);
    folder = second;
  }
  for (int attempt = 0;; ++attempt) {
    try {
      if (win::CreateDirectory(folder)) break;
    } catch (win::FileError_t const&) {
    }
    if (attempt == kCreateRetries) BASE_THROW(win::FileError_t, L"cannot create the folder", folder);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return folder;
}

}  // namespace mic_index_builder

IndexBuilder_t::IndexBuilder_t(thr::Progress_t& progress, thr::CancelRequested_t const& cancel,
                               gdb::Database_t const& selection) {
  ProcessGuard_t const guard(ProcessLock());
  Build(progress, cancel, selection);
}

void IndexBuilder_t::Build(thr::Progress_t& progress, thr::CancelRequested_t const& cancel,
                           gdb::Database_t const& selection) {
  using namespace mic_index_builder;
  FamilyMaps_t const families(selection, cancel);
  progress.Total(200);
  progress.Completed(0);
  gLastPercent = 101;
  std::wstring const folder = PrepareFolder();
  CallbackData_t data{&progress, &cancel};
  tdb::ProductDir_t const& products = tdb::ProductDir();
  for (auto const& [familyId, numbers] : families) {
    if (products.Families().count(familyId) == 0) BASE_THROW(base::except::Assert_t);
    tdb::Family_t const& family = products.FindFamily(familyId);
    if (!family.SearchIndexFolder().IsKnown()) continue;
    mpl::MapsDatabase_t const database = mpl::MapsDataFactory().OpenMdrDatabase(family, cancel);
    std::vector<std::wstring> const directories = database.FindAllDirectories();
    if (directories.empty()) BASE_THROW(base::except::Assert_t);
    std::wstring const name = EightDigits(familyId);
    {
      mpl::MapDirectory_t const directory(familyId, database, directories.front());
      std::wstring const path = folder + name + L".MDR";
      mFiles.files.push_back(path);
      CreateExclusiveFile(path);
      gProgressOffset = 0;
      TrimIndex(directory.WorkArea(), path, numbers, &data);
    }
    progress.Completed(100);
    for (std::wstring const& sort : database.FindAllSort()) {
      if (sort != directories.front()) continue;
      std::wstring const path = folder + name + L".SRT";
      mFiles.files.push_back(path);
      // The extraction refuses a name that is already taken, a link included.
      database.ExtractFile(sort + L".SRT", path);
      break;
    }
    mpl::MapsDatabase_t const trimmed = mpl::MapsDataFactory().OpenMapsDatabase(folder);
    mpl::MapDirectory_t const directory(familyId, trimmed, name);
    std::wstring const path = folder + name + L".MD2";
    gProgressOffset = 1;
    CreateExclusiveFile(path);
    // A failed build leaves the image without a companion index for this family; its
    // partial file is removed so that no temporary file outlives the call.
    if (BuildCompanion(directory.WorkArea(), path, &data)) {
      mFiles.files.push_back(path);
    } else {
      RemoveListedFiles({path});
    }
  }
  mpl::MdrMapCacheShutdown();
}

bool IndexBuilder_t::TrimProgressCallback(uint8_t percent, void* data) {
  using namespace mic_index_builder;
  // The companion build reports above the trim's 100 (8-bit arithmetic).
  return PassProgress(data, static_cast<uint8_t>(percent + (gProgressOffset == 1 ? 100 : 0)), gLastPercent);
}

void AppendSearchIndexEstimate(tdb::Family_t const& family, std::vector<uint32_t> const& numbers,
                               std::vector<uint64_t>& sizes) {
  if (!family.SearchIndexFolder().IsKnown()) return;
  thr::CancelRequestedFunctor_t const never;
  mpl::MapsDatabase_t const database = mpl::MapsDataFactory().OpenMdrDatabase(family, never);
  std::vector<std::wstring> const directories = database.FindAllDirectories();
  if (directories.empty()) BASE_THROW(tdb::BadProductInstallation_t, family.Name(), L"", L"");
  mpl::MapDirectory_t const directory(family.Id(), database, directories.front());
  sizes.push_back(mic_index_builder::EstimateIndex(directory.WorkArea(), numbers));
}

}  // namespace mic
