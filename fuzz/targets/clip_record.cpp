// A clip record file from outside, in either property-list format. A record that reads
// keeps every name inside its folders (the logs in the clip folder, the FIT file in the FIT
// folder) and, saved and read again, describes the same clip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FND_PropertyList.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_FuzzSupport.h"
#include "WIN_FileCopy.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::wstring clipFolder = L"/nonexistent/RawMovies/ABC.localized/";
  const std::wstring info = clipFolder + L"movie.plist";
  auto record = RawMovieInfo::initWithInfoBytes(std::string(reinterpret_cast<char const*>(data), size), info);
  if (!record) return 0;
  tlx::fuzz::Check(!record->name().empty(), "a record has a name");
  for (const std::wstring& log : {record->gpsFileUrl(), record->kavoGpxFileUrl()}) {
    if (log.empty()) continue;
    tlx::fuzz::Check(app::DeletingLastPathComponent(log) == clipFolder, "a log lies in the clip folder");
    const std::wstring name = app::LastPathComponent(log);
    tlx::fuzz::Check(name != L"." && name != L".." && name.find(L'/') == std::wstring::npos, "a log has a plain name");
  }
  if (!record->kavoFitFileUrl().empty()) {
    tlx::fuzz::Check(win::IsPathWithinFolder(record->kavoFitFileUrl(), app::AppFITPath()),
                     "a FIT file lies in the FIT folder");
  }
  // Saving asks the movie for its date and fingerprint; a movie on this machine is left alone.
  if (record->movieExists() || !record->movieCreationDate() || !record->hash()) return 0;
  const fnd::PlistDictionary_t saved = record->serializableDictionary();
  auto back = RawMovieInfo::initWithInfoBytes(
      fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(saved), fnd::PlistFormat_t::kXml), info);
  tlx::fuzz::Check(back != nullptr, "a saved record reads back");
  tlx::fuzz::Check(back->isEqual(record.get()), "a saved record reads back as the same clip");
  tlx::fuzz::Check(back->gpsFileUrl() == record->gpsFileUrl() && back->kavoFitFileUrl() == record->kavoFitFileUrl(),
                   "a saved record keeps its logs");
  return 0;
}
