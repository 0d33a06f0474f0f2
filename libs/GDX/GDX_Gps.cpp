#include "GDX_Gps.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDX_CapabilitiesFinder.h"
#include "GDX_DeviceFiles.h"
#include "GDX_IOAProgressAdapter.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "IOA_Candidates.h"
#include "IOA_TmapRgnInfo.h"
#include "IOA_ProductInventory.h"
#include "IOG_Channel.h"
#include "IOG_Exception.h"
#include "IOL_Exception.h"
#include "IOL_Link.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_DebugServer.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"

namespace gdx {

namespace gdx_gps {

constexpr int kFinished = 16;
constexpr win::Duration_t kSendTimeout = 15000;
// A warning with an OK button.
constexpr unsigned kWarning = 0x30;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }

void CheckCancel(const iol::Link_t& link) {
  if (link.Cancel()()) BASE_THROW(glo::Terminate_t);
}

// The message of a failure shown to the user; none for one that is not shown.
std::optional<std::wstring> MessageOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const iol::Abort_t& e) {
    if (e.Cause() == 1) return Text(L"IDS_GDX_89");
    if (e.Cause() == 2) return Text(L"IDS_GDX_90");
    BASE_THROW(base::except::OutOfRange_t, L"abort cause");
  } catch (const glo::CommunicationsError_t&) {
    return Text(L"IDS_GDX_94");
  } catch (const iog::SendLimitExceeded_t& e) {
    return e.Message();
  } catch (const iog::InvalidUserData_t& e) {
    const std::wstring name = glo::wstring(e.Name(), win::SystemEncoding());
    switch (e.Type()) {
      case 0: return win::ResourceString(L"gdx", L"IDS_GDX_126", __FILE__, __LINE__, name);
      case 1: return win::ResourceString(L"gdx", L"IDS_GDX_127", __FILE__, __LINE__, name);
      case 2: return win::ResourceString(L"gdx", L"IDS_GDX_128", __FILE__, __LINE__, name);
      case 3: return Text(L"IDS_GDX_129");
      default: BASE_ASSERT(false);
    }
  }
  return std::nullopt;
}

// Shows a warning; a failure to show it changes nothing, the operation still ends quietly.
void Show(tui::MessageBoxIntf_t& messageBox, const std::wstring& text) {
  try {
    messageBox.Ask(text, kWarning);
  } catch (...) {
  }
}

}  // namespace gdx_gps

using gdx_gps::CheckCancel;

std::wstring TalvexPartNumberString(uint16_t productId) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(productId));
  return L"006-B" + std::wstring(digits, digits + std::char_traits<char>::length(digits)) + L"-00";
}

Gps_t::Gps_t() = default;
Gps_t::~Gps_t() = default;

void Gps_t::Init(const ioa::Protocols_t& protocols, const ioa::ProductData_t& productData,
                 const CapabilitiesFinderList_t& finders, win::DebugServer_t* log) {
  auto note = [log](const char* text) {
    if (log != nullptr) log->PrintStr(text);
  };
  note("\ngdx::Gps_t: Inside Init start Find Capabilities");
  FindCapabilities(finders, protocols, mCapabilities);
  note("\ngdx::Gps_t: Inside Init done Find Capabilities");
  if (&productData != &mProductData) mProductData = productData;
  note("\ngdx::Gps_t: Inside Init start Legacy Avd Products");
  if (ioa::LegacyAvdProducts().count(mProductData.ProductId()) != 0) mCapabilities.insert(Capability_t::AvdInformation);
  note("\ngdx::Gps_t: Inside Init done Legacy Avd Products Start bio::Screens test");
  mCapabilities.insert(Capability_t::SendUpdates);
  note("\ngdx::Gps_t: done Init");
}

std::wstring Gps_t::ModelDescription() const {
  const std::vector<std::wstring>& texts = mProductData.Descriptions();
  return texts.empty() ? std::wstring() : texts.front();
}

XferTypes_t Gps_t::SupportedKinds(const XferTypes_t& types, const ioa::Protocols_t& protocols) {
  const XferTypes_t supported(protocols.SupportsMapInstallation(), protocols.SupportsWaypointTransfer(),
                              protocols.SupportsProxWaypointTransfer(), protocols.SupportsRouteTransfer(),
                              protocols.SupportsTrackTransfer());
  return XferTypes_t::Intersection(types, supported);
}

template <class Exchange_t>
void Gps_t::Transfer(const thr::CancelRequested_t& cancel, tui::MessageBoxIntf_t& messageBox, bool quietCancel,
                     Exchange_t&& exchange) {
  std::exception_ptr failure;
  {
    // The lock, the link and the channel end before a message is shown.
    win::SmartCriticalSection_t guard(&mUnitLock);
    try {
      std::unique_ptr<iol::Link_t> link = GetLink(cancel);
      iog::Channel_t channel(*link);
      exchange(*link, channel);
    } catch (const glo::Terminate_t&) {
      if (!quietCancel) throw;
      throw glo::ExitThread_t();
    } catch (const iol::Abort_t&) {
      failure = std::current_exception();
    } catch (const glo::CommunicationsError_t&) {
      failure = std::current_exception();
    } catch (const iog::SendLimitExceeded_t&) {
      failure = std::current_exception();
    } catch (const iog::InvalidUserData_t&) {
      failure = std::current_exception();
    }
  }
  if (!failure) return;
  if (std::optional<std::wstring> message = gdx_gps::MessageOf(failure)) gdx_gps::Show(messageBox, *message);
  throw glo::ExitThread_t();
}

void Gps_t::ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                            TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  Transfer(cancel, messageBox, true, [&](iol::Link_t& link, iog::Channel_t& channel) {
    const XferTypes_t kinds = SupportedKinds(types, channel.Protocols());
    if (kinds.None()) throw glo::ExitThread_t();
    ReceiveUserData(database, kinds, link, channel, progress, messageBox, false);
    AddDeviceInfoToTracksInDb(database, cancel, glo::Optional_t<std::wstring>(ModelDescription()),
                              glo::Optional_t<std::wstring>(PartNumber()));
    progress.Phase(thr::TransferPhase_t(gdx_gps::kFinished), 0);
  });
}

void Gps_t::SendDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                         TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  Transfer(cancel, messageBox, false, [&](iol::Link_t& link, iog::Channel_t& channel) {
    const XferTypes_t kinds = SupportedKinds(types, channel.Protocols());
    if (kinds.None()) throw glo::ExitThread_t();
    link.SetTimeout(gdx_gps::kSendTimeout);
    if (kinds.Maps()) SendMapStep(database, link, channel, cancel, progress, messageBox);
    SendUserData(database, kinds, link, channel, progress, kinds.Maps());
    progress.Phase(thr::TransferPhase_t(gdx_gps::kFinished), 0);
  });
}

// Its failures are told as those of the other transfers.
void Gps_t::SendSupplementalMapImage(bin::istream& stream, uint32_t size, tui::ProgressDlgIntf_t& dialog,
                                     tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel) {
  Transfer(cancel, messageBox, false, [&](iol::Link_t& link, iog::Channel_t& channel) {
    IOAProgressAdapter_t adapter(dialog, Send, DisplayName());
    if (SupportedKinds(XferTypes_t(true, false, false, false, false), channel.Protocols()).None())
      throw glo::ExitThread_t();
    link.SetTimeout(gdx_gps::kSendTimeout);
    ioa::TmapRgnInfo_t info;
    channel.GetTmapRgnInfo(info);
    if (!TmapRgnInfoIsOK(info, Send, messageBox)) throw glo::ExitThread_t();
    if (info.mapSpace < size) {
      messageBox.Ask(win::ResourceString(L"gdx", L"IDS_GDX_47", __FILE__, __LINE__,
                                         win::FileSizeString(size, win::FileSizeType_t(0)),
                                         win::FileSizeString(info.mapSpace, win::FileSizeType_t(0))),
                     gdx_gps::kWarning);
      throw glo::ExitThread_t();
    }
    SendRegionData(link, channel, adapter, stream, size, info.regionId);
    adapter.Phase(thr::TransferPhase_t(gdx_gps::kFinished), 0);
  });
}

void Gps_t::ReceiveUserData(gdb::Database_t& database, const XferTypes_t& types, iol::Link_t& link,
                            iog::Channel_t& channel, TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                            bool pauseFirst) {
  bool pause = pauseFirst;
  auto step = [&](auto&& run) {
    if (pause) channel.DelayForUnit();
    run();
    pause = true;
  };
  // A map-list step the unit refuses is skipped; the next step still pauses.
  if (types.Maps()) step([&] { ReceiveMapStep(database, channel, progress, messageBox); });
  CheckCancel(link);
  if (types.Waypoints()) step([&] { channel.GetAllWaypoints(database, progress); });
  CheckCancel(link);
  if (types.Routes()) {
    step([&] {
      channel.GetRoutes(database, progress);
      const int profile = pro::ProfileManager().CurrentProfile();
      std::vector<gdb::RouteId_t> keys;
      for (auto it = database.rte_begin(); it != database.rte_end(); ++it) keys.push_back(it->first);
      for (gdb::RouteId_t& key : keys) {
        gdb::Route_t route = database.rte_find(key)->second;
        route.ProfileId(profile);
        route.ProfileAssigned(true);
        database.rte_update(key, route);
      }
    });
  }
  CheckCancel(link);
  if (types.Tracks()) step([&] { channel.GetTracks(database, progress); });
}

void Gps_t::SendUserData(gdb::Database_t& database, const XferTypes_t& types, iol::Link_t&, iog::Channel_t& channel,
                         TransferProgress_t& progress, bool pauseFirst) {
  bool pause = pauseFirst;
  auto step = [&](auto&& run) {
    if (pause) channel.DelayForUnit();
    run();
    pause = true;
  };
  if (types.Waypoints()) step([&] { channel.SendAllWaypoints(database, progress); });
  if (types.Routes()) step([&] { channel.SendRoutes(database, progress); });
  if (types.Tracks()) step([&] { channel.SendTracks(database, progress); });
}

void Gps_t::SendAdditionalFiles(const std::set<uint32_t>&, const thr::CancelRequested_t&, TransferProgress_t&,
                                tui::MessageBoxIntf_t&) const {}

template <class Exchange_t>
auto Gps_t::Query(Exchange_t&& exchange) const {
  win::SmartCriticalSection_t guard(&mUnitLock);
  const thr::CancelRequestedFunctor_t never;
  std::unique_ptr<iol::Link_t> link = GetLink(never);
  ioa::Channel_t channel(*link);
  return exchange(channel);
}

void Gps_t::Rename(const std::wstring& name) {
  Query([&](ioa::Channel_t& channel) { channel.SetUnitName(name); });
}

uint32_t Gps_t::ReceiveDeviceDisconnectTimeout() const {
  return Query([](ioa::Channel_t& channel) { return channel.GetDeviceDisconnectTimeout(); });
}

ioa::InitFixData_t Gps_t::ReceiveInitFixData() const {
  try {
    return Query([](ioa::Channel_t& channel) {
      ioa::InitFixData_t data;
      channel.GetInitFixData(data);
      return data;
    });
  } catch (...) {
    return ioa::InitFixData_t();
  }
}

void Gps_t::ReceiveWaypointCategoryNames(tui::ProgressDlgIntf_t& dialog, tui::MessageBoxIntf_t& messageBox,
                                         const thr::CancelRequested_t& cancel) {
  bool failed = false;
  {
    win::SmartCriticalSection_t guard(&mUnitLock);
    try {
      std::unique_ptr<iol::Link_t> link = GetLink(cancel);
      iog::Channel_t channel(*link);
      IOAProgressAdapter_t adapter(dialog, XferDirection_t::Receive, DisplayName());
      channel.GetWaypointCategoryNames(adapter);
      adapter.Phase(thr::TransferPhase_t(gdx_gps::kFinished), 0);
      return;
    } catch (const iol::Abort_t&) {
      throw glo::ExitThread_t();
    } catch (const glo::CommunicationsError_t&) {
      failed = true;
    }
  }
  if (failed) gdx_gps::Show(messageBox, gdx_gps::Text(L"IDS_GDX_94"));
  throw glo::ExitThread_t();
}

ioa::ProductInventory_t Gps_t::ReceiveProductInventory() const {
  return Query([](ioa::Channel_t& channel) {
    ioa::ProductInventory_t inventory;
    channel.GetProductInventory(inventory);
    return inventory;
  });
}

}  // namespace gdx
