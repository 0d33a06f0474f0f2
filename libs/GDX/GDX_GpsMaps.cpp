// The map side of a link-protocol unit: its map region information and status, building
// and sending map images, its installed map list, ready supplemental images and update
// region files.
#include <string>

#include "BASE_Exception.h"
#include "BIN_FileStream.h"
#include "GDB_Database.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceServices.h"
#include "GDX_Exception.h"
#include "GDX_Gps.h"
#include "GDX_IOAProgressAdapter.h"
#include "GLO_Exception.h"
#include "IOA_Channel.h"
#include "IOA_TmapRgnInfo.h"
#include "IOG_Channel.h"
#include "IOL_Link.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_DebugServer.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_TempFile.h"

namespace gdx {

namespace gdx_gps_maps {

constexpr int kPhaseWriteImage = 1;
constexpr int kPhaseBuildMdr = 2;
constexpr int kPhaseBuildTrf = 3;
constexpr int kPhaseMapList = 13;
constexpr int kPhaseFinished = 16;
constexpr int kPhaseDelay = 17;
constexpr win::Duration_t kMapTimeout = 15000;
constexpr unsigned kWarning = 0x30;
// Yes and No, a warning, the second button the default.
constexpr unsigned kQuestion = 0x134;
constexpr int kAnswerNo = 7;
constexpr uint32_t kRegionFileMagic = 0x7247704B;  // "KpGr"
constexpr uint16_t kRegionFileVersion = 100;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }

[[noreturn]] void Refuse(tui::MessageBoxIntf_t& messageBox, const std::wstring& text) {
  messageBox.Ask(text, kWarning);
  throw glo::ExitThread_t();
}

thr::TransferPhase_t Phase(int phase) { return thr::TransferPhase_t(phase); }

// The builder's stages as transfer phases.
class PhaseChange_t : public mic::MapImagePhaseChangeIntf_t {
 public:
  explicit PhaseChange_t(TransferProgress_t& progress) : mProgress(progress) {}
  void BuildingMdr() override { mProgress.Phase(Phase(kPhaseBuildMdr), 0); }
  void BuildingTrf() override { mProgress.Phase(Phase(kPhaseBuildTrf), 0); }
  void BuildingImg() override { mProgress.Phase(Phase(kPhaseWriteImage), 0); }

 private:
  TransferProgress_t& mProgress;
};

// More maps selected than the unit takes: "IDS_GDX_81" with the surplus, a quiet end.
void CheckMapLimit(const gdb::Database_t& database, uint16_t mapLimit, tui::MessageBoxIntf_t& messageBox) {
  const std::size_t selected = database.Maps().size();
  if (selected <= mapLimit) return;
  Refuse(messageBox, win::ResourceString(L"gdx", L"IDS_GDX_81", __FILE__, __LINE__,
                                         std::to_wstring(selected - mapLimit)));
}

void CreateImage(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress, const thr::CancelRequested_t& cancel,
                 const std::wstring& path, gdb::Database_t& database, const std::wstring& unitName,
                 uint32_t mapSpace, bool elevation, bool entireDisk) {
  PhaseChange_t phases(progress);
  MapServices().CreateMapImage(messageBox, progress, cancel, phases, path, database, unitName,
                               glo::Optional_t<unsigned long long>(mapSpace), glo::Optional_t<std::wstring>(),
                               elevation, entireDisk, false);
}

// The image file's size, below 4 GiB.
uint32_t ImageSize(const std::wstring& path) {
  const uint64_t size = win::FileSize(path);
  if (size > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"The map image is too large for the unit.");
  return static_cast<uint32_t>(size);
}

void OpenImage(bin::ifstream& stream, const std::wstring& path) {
  stream.open(path);
  if (!stream.good()) BASE_THROW(glo::Exception_t, L"The map image " + path + L" cannot be opened.");
}

void Log(const std::wstring& text) { win::DebugServer().PrintStr(text.c_str()); }

// Puts the link's time-out back when the operation ends.
class TimeoutGuard_t {
 public:
  explicit TimeoutGuard_t(iol::Link_t& link) : mLink(link), mTimeout(link.Timeout()) {}
  ~TimeoutGuard_t() { mLink.SetTimeout(mTimeout); }
  TimeoutGuard_t(const TimeoutGuard_t&) = delete;
  TimeoutGuard_t& operator=(const TimeoutGuard_t&) = delete;

 private:
  iol::Link_t& mLink;
  win::Duration_t mTimeout;
};

// The unit's map list, fetched into the file at path, read into the database. A unit that
// keeps no map list leaves the file empty (the file transfer takes the missing file as no
// error): it lists no maps. A list that is there but cannot be read is an error.
void ReadMapList(const std::wstring& path, gdb::Database_t& database) {
  if (win::FileSize(path) == 0) return;
  if (!ReadPvnFile(path, database)) BASE_THROW(glo::Exception_t, L"The unit's map list cannot be read.");
}

bool IsRegionFile(const std::wstring& path) {
  if (path.size() < 4) return false;
  std::wstring extension = path.substr(path.size() - 4);
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return extension == L".rgn";
}

}  // namespace gdx_gps_maps

namespace gm = gdx_gps_maps;

bool Gps_t::TmapRgnInfoIsOK(const ioa::TmapRgnInfo_t& info, XferDirection_t direction,
                            tui::MessageBoxIntf_t& messageBox) {
  switch (info.status) {
    case 0:
      return true;
    case 1:
    case 2:
      messageBox.Ask(gm::Text(L"IDS_GDX_44"), gm::kWarning);
      return false;
    case 3:
      messageBox.Ask(gm::Text(L"IDS_GDX_45"), gm::kWarning);
      return false;
    case 4:
      if (direction != Send) return true;
      return messageBox.Ask(gm::Text(L"IDS_GDX_43"), gm::kQuestion) != gm::kAnswerNo;
    default:
      BASE_THROW(base::except::OutOfRange_t, L"map status");
  }
}

Gps_t::MapRegion_t Gps_t::UpdateTmapRgnInfo(XferDirection_t direction, tui::MessageBoxIntf_t& messageBox,
                                            ioa::Channel_t& channel) const {
  ioa::TmapRgnInfo_t info;
  channel.GetTmapRgnInfo(info);
  if (!TmapRgnInfoIsOK(info, direction, messageBox)) throw glo::ExitThread_t();
  return MapRegion_t{info.regionId, info.mapSpace, info.mapLimit};
}

bool Gps_t::SupportsMapXfer(tui::MessageBoxIntf_t& messageBox) const {
  if (!Device_t::SupportsMapXfer(messageBox)) return false;
  const thr::CancelRequestedFunctor_t never;
  std::unique_ptr<iol::Link_t> link = GetLink(never);
  ioa::Channel_t channel(*link);
  ioa::TmapRgnInfo_t info;
  channel.GetTmapRgnInfo(info);
  return TmapRgnInfoIsOK(info, Send, messageBox);
}

void Gps_t::SendMapStep(gdb::Database_t& database, iol::Link_t& link, iog::Channel_t& channel,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox) {
  ioa::TmapRgnInfo_t info;
  channel.GetTmapRgnInfo(info);
  if (!TmapRgnInfoIsOK(info, Send, messageBox)) throw glo::ExitThread_t();
  gm::CheckMapLimit(database, info.mapLimit, messageBox);
  win::SmartTempFile_t image(L"map", L"img", 0);
  gm::CreateImage(messageBox, progress, cancel, image.Path(), database, DisplayName(), info.mapSpace,
                  channel.Protocols().SupportsDEM(), false);
  const uint32_t size = gm::ImageSize(image.Path());
  bin::ifstream stream;
  gm::OpenImage(stream, image.Path());
  SendRegionData(link, channel, progress, stream, size, info.regionId);
}

void Gps_t::BuildMapImage(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                          TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                          win::SmartTempFile_t& imageFile) const {
  std::unique_ptr<iol::Link_t> link = GetLink(cancel);
  BASE_ASSERT(link != nullptr);
  ioa::Channel_t channel(*link);
  if (!channel.Protocols().SupportsMapInstallation()) gm::Refuse(messageBox, gm::Text(L"IDS_GDX_44"));
  gm::TimeoutGuard_t timeout(*link);
  link->SetTimeout(gm::kMapTimeout);
  const MapRegion_t region = UpdateTmapRgnInfo(Send, messageBox, channel);
  gm::CheckMapLimit(database, region.mapLimit, messageBox);
  gm::CreateImage(messageBox, progress, cancel, imageFile.Path(), database, DisplayName(), region.mapSpace,
                  channel.Protocols().SupportsDEM(), UseEntireDisk());
}

void Gps_t::SendMapImage(win::SmartTempFile_t& imageFile, gdb::Database_t&, const std::wstring&,
                         const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                         tui::MessageBoxIntf_t& messageBox) const {
  std::unique_ptr<iol::Link_t> link = GetLink(cancel);
  BASE_ASSERT(link != nullptr);
  ioa::Channel_t channel(*link);
  const MapRegion_t region = UpdateTmapRgnInfo(Send, messageBox, channel);
  const uint32_t size = gm::ImageSize(imageFile.Path());
  bin::ifstream stream;
  gm::OpenImage(stream, imageFile.Path());
  TransferMaps(channel, progress, region.regionId, stream, size);
  progress.Phase(gm::Phase(gm::kPhaseFinished), 0);
}

void Gps_t::TransferMaps(ioa::Channel_t& channel, TransferProgress_t& progress, uint16_t regionId,
                         bin::istream& stream, uint32_t size) const {
  channel.SetRegion(static_cast<int16_t>(regionId), size, stream, progress);
}

void Gps_t::SendRegionData(iol::Link_t&, ioa::Channel_t& channel, TransferProgress_t& progress, bin::istream& stream,
                           uint32_t size, uint16_t regionId) const {
  channel.SetRegion(static_cast<int16_t>(regionId), size, stream, progress);
}

void Gps_t::ReceiveSupplementalMaps(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const {
  std::unique_ptr<iol::Link_t> link = GetLink(cancel);
  BASE_ASSERT(link != nullptr);
  iog::Channel_t channel(*link);
  if (!channel.Protocols().SupportsMapInstallation()) gm::Refuse(messageBox, gm::Text(L"IDS_GDX_44"));
  database.clear();
  win::SmartTempFile_t list(L"map", L"pvn", 0);
  UpdateTmapRgnInfo(Receive, messageBox, channel);
  progress.Phase(gm::Phase(gm::kPhaseMapList), 2);
  channel.GetMaps(list.Path(), progress);
  progress.Increment(1);
  gm::ReadMapList(list.Path(), database);
  progress.Increment(1);
  database.transaction_complete();
  progress.Phase(gm::Phase(gm::kPhaseFinished), 0);
}

bool Gps_t::ReceiveMapStep(gdb::Database_t& database, iog::Channel_t& channel, TransferProgress_t& progress,
                           tui::MessageBoxIntf_t& messageBox) {
  ioa::TmapRgnInfo_t info;
  channel.GetTmapRgnInfo(info);
  if (!TmapRgnInfoIsOK(info, Receive, messageBox)) return false;
  win::SmartTempFile_t list(L"map", L"rgn", 0);
  progress.Phase(gm::Phase(gm::kPhaseMapList), 2);
  channel.GetMaps(list.Path(), progress);
  progress.Increment(1);
  gm::ReadMapList(list.Path(), database);
  progress.Increment(1);
  return true;
}

void Gps_t::SendUpdates(const std::vector<std::wstring>& files, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t&) {
  for (const std::wstring& path : files) {
    if (!gm::IsRegionFile(path)) continue;
    bin::ifstream stream(path, fil::FileIntf_t::eShareWrite);
    uint32_t magic = 0;
    uint16_t version = 0;
    uint32_t length = 0;
    unsigned char type = 0;
    uint16_t dataVersion = 0;
    stream >> magic >> version >> length >> type;
    if (!stream.good() || magic != gm::kRegionFileMagic || version != gm::kRegionFileVersion || type != 'D')
      BASE_THROW(BadRegionFile_t);
    stream >> dataVersion;
    if (!stream.good() || dataVersion != gm::kRegionFileVersion || length < 2) BASE_THROW(BadRegionFile_t);
    // The rest of the data record.
    if (length > 2) stream.ignore(length - 2);
    SendRegions(stream, progress, cancel);
  }
}

void Gps_t::SendRegions(bin::istream& stream, TransferProgress_t& progress, const thr::CancelRequested_t& cancel) {
  gm::Log(L"\ngdx::Gps_t: Start Send Regions");
  for (;;) {
    uint32_t length = 0;
    unsigned char type = 0;
    stream >> length >> type;
    gm::Log(L"\ngdx::Gps_t: Read a Record: " + std::to_wstring(length) + L"\t" + std::wstring(1, wchar_t(type)));
    if (!stream.good()) {
      progress.Phase(gm::Phase(gm::kPhaseFinished), 0);
      return;
    }
    if (type != 'R') {
      stream.ignore(length);
      continue;
    }
    uint16_t region = 0;
    uint32_t delay = 0;
    uint32_t size = 0;
    stream >> region >> delay >> size;
    gm::Log(L"\ngdx::Gps_t: Read a Region: " + std::to_wstring(region) + L"\tDelay Value:" + std::to_wstring(delay) +
            L"\tRegion Size: " + std::to_wstring(size));
    if (region == 0) {
      stream.ignore(size);
    } else {
      gm::Log(L"\ngdx::Gps_t: Found a Region to Start Sending: " + std::to_wstring(region));
      const bool sent = TransferRegion(cancel, stream, region, size, progress);
      gm::Log(L"\ngdx::Gps_t: Region Sent: " + std::to_wstring(region));
      if (!sent) BASE_THROW(RegionTranferFailure_t);
    }
    if (delay != 0) {
      gm::Log(L"\ngdx::Gps_t: Enforcing a Delay for " + std::to_wstring(delay));
      progress.Phase(gm::Phase(gm::kPhaseDelay), 0);
    }
  }
}

bool Gps_t::TransferRegion(const thr::CancelRequested_t&, bin::istream&, uint16_t, uint32_t, TransferProgress_t&) {
  // No unit class of this system sends update regions.
  BASE_ASSERT(false);
  return false;
}

}  // namespace gdx
