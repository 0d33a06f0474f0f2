#include "GDX_Utilities.h"

#include <vector>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDX_DeviceKinds.h"
#include "GLO_WString.h"
#include "WIN_FileOps.h"
#include "impl/GDX_PathConfinement.h"

namespace gdx {
namespace gdx_utilities {

// The folder that folder + link lands in: the folder itself when it ends in a separator,
// otherwise the folder that holds it.
std::wstring JoinFolder(const std::wstring& folder) {
  if (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\')) return folder;
  const std::size_t slash = folder.find_last_of(L"/\\");
  return slash == std::wstring::npos ? std::wstring(L".") : folder.substr(0, slash + 1);
}

// Cuts the text at the first occurrence of the first of the markers that occurs.
void CutAtFirstOf(std::wstring& text, std::initializer_list<const wchar_t*> markers) {
  for (const wchar_t* marker : markers) {
    const std::size_t at = text.find(marker);
    if (at != std::wstring::npos) {
      text.erase(at);
      return;
    }
  }
}

}  // namespace gdx_utilities

win::UniqueDeviceId_t UniqueIdForDeviceDb(const DeviceDb_t& record) {
  glo::Optional_t<unsigned int> unitId;
  glo::Optional_t<std::wstring> volumePath;
  if (record.ConnectionKind() == 1) {
    const glo::Optional_t<std::wstring> path = record.VolumePath();
    BASE_ASSERT(path.IsKnown());
    volumePath = path.Value();
  } else {
    unitId = record.UnitId();
  }
  return win::UniqueDeviceId_t(unitId, volumePath, glo::Optional_t<std::wstring>());
}

void FixReceivedWptLinks(gdb::Database_t& database, const std::wstring& folder) {
  std::vector<gdb::WaypointId_t> keys;
  for (gdb::wpt_iterator it = database.wpt_begin(); it != database.wpt_end(); ++it) keys.push_back(it->first);
  const std::wstring base = gdx_utilities::JoinFolder(folder);
  for (const gdb::WaypointId_t& key : keys) {
    gdb::wpt_iterator entry = database.wpt_find(key);
    if (entry == database.wpt_end()) continue;
    gdb::Waypoint_t waypoint(entry->second);
    gdb::Links_t links = waypoint.Links();
    if (key.Type().Type() != 14) {
      for (std::wstring& link : links.Links()) {
        if (link.find(L"http:") != std::wstring::npos) continue;
        const std::wstring joined = folder + link;
        // A link that would lead out of the folder the data was received into stays as it is.
        if (!detail::PathStaysInside(base, joined)) continue;
        if (win::FileExists(joined)) link = joined;
      }
    }
    waypoint.Links(links);
    waypoint.RefreshThumbnail();
    database.wpt_update(key, waypoint, true);
  }
}

std::wstring CleanupModelDescription(const std::wstring& text) {
  if (text.empty()) return std::wstring();
  std::wstring model = text;
  gdx_utilities::CutAtFirstOf(model, {L"Software", L"software"});
  gdx_utilities::CutAtFirstOf(model, {L"Beta", L"beta"});
  gdx_utilities::CutAtFirstOf(model, {L"("});
  return glo::TrimWhiteSpace(model);
}

}  // namespace gdx
