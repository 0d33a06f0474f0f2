// A GPS unit reached over its link protocol. It keeps no connection open: every operation
// that talks to the unit opens a link (given by the concrete unit), builds a user-data
// channel on it, makes its exchange and closes both. The class chooses and orders the
// exchanges, keeps the requested transfer kinds to those the unit supports, stamps the
// received tracks with the unit, and turns link and data failures into messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GDX_Device.h"
#include "IOA_InitFixData.h"
#include "IOA_ProductData.h"
#include "IOA_Protocols.h"
#include "WIN_Lock.h"

namespace bin {
class istream;
}
namespace ioa {
class Channel_t;
class TmapRgnInfo_t;
}  // namespace ioa
namespace iog {
class Channel_t;
}
namespace tui {
class ProgressDlgIntf_t;
}
namespace iol {
class Link_t;
}
namespace win {
class DebugServer_t;
}

namespace gdx {

class CapabilitiesFinderList_t;

// The part-number text of a product: "006-B", the id in at least four digits, "-00".
std::wstring TalvexPartNumberString(uint16_t productId);

class Gps_t : public Device_t {
 public:
  Gps_t();
  ~Gps_t() override;

  Capabilities_t Capabilities() const override { return mCapabilities; }
  // Receives the requested kinds the unit supports; nothing supported, a failure shown to
  // the user or a cancel end quietly with glo::ExitThread_t.
  void ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  // Sends the requested kinds the unit supports; a cancel reaches the caller.
  void SendDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  // Nothing to send.
  void SendAdditionalFiles(const std::set<uint32_t>& productIds, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const override;
  void Rename(const std::wstring& name) override;
  ioa::ProductInventory_t ReceiveProductInventory() const override;

  // ---- Maps ----
  // The unit's map region and limits, as UpdateTmapRgnInfo gives them.
  struct MapRegion_t {
    uint16_t regionId = 0;
    uint32_t mapSpace = 0;
    uint16_t mapLimit = 0;
  };
  // Whether the unit's map status lets maps go in the direction: 0 yes; 1 and 2
  // "IDS_GDX_44", 3 "IDS_GDX_45", refused; 4 towards the unit the question "IDS_GDX_43"
  // (refused on No), from the unit yes without a question. Above 4:
  // base::except::OutOfRange_t.
  static bool TmapRgnInfoIsOK(const ioa::TmapRgnInfo_t& info, XferDirection_t direction,
                              tui::MessageBoxIntf_t& messageBox);
  // Asks the unit; a refusal ends quietly with glo::ExitThread_t.
  MapRegion_t UpdateTmapRgnInfo(XferDirection_t direction, tui::MessageBoxIntf_t& messageBox,
                                ioa::Channel_t& channel) const;
  // Besides a map capability, the unit's map status must allow it (status 4 asks).
  bool SupportsMapXfer(tui::MessageBoxIntf_t& messageBox) const override;
  // Builds the image of the selected maps into the temporary file, with the unit's map
  // space as capacity; more maps than the unit's limit: "IDS_GDX_81" and a quiet end.
  void BuildMapImage(gdb::Database_t& database, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                     tui::MessageBoxIntf_t& messageBox, win::SmartTempFile_t& imageFile) const override;
  // Sends the built image as the unit's map region (database and name are not used).
  void SendMapImage(win::SmartTempFile_t& imageFile, gdb::Database_t& database, const std::wstring& mapSetName,
                    const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                    tui::MessageBoxIntf_t& messageBox) const override;
  // Both send `size` bytes of the stream as the region.
  virtual void TransferMaps(ioa::Channel_t& channel, TransferProgress_t& progress, uint16_t regionId,
                            bin::istream& stream, uint32_t size) const;
  virtual void SendRegionData(iol::Link_t& link, ioa::Channel_t& channel, TransferProgress_t& progress,
                              bin::istream& stream, uint32_t size, uint16_t regionId) const;
  // Replaces the database's content with the unit's installed map list.
  void ReceiveSupplementalMaps(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const override;
  // Sends a ready image under the unit lock; more than the map space: "IDS_GDX_47".
  void SendSupplementalMapImage(bin::istream& stream, uint32_t size, tui::ProgressDlgIntf_t& dialog,
                                tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel);
  virtual bool UseEntireDisk() const { return false; }
  // Sends the update regions of the ".rgn" files among the paths.
  void SendUpdates(const std::vector<std::wstring>& files, const thr::CancelRequested_t& cancel,
                   TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  // The regions of an update file after its header and data record.
  virtual void SendRegions(bin::istream& stream, TransferProgress_t& progress, const thr::CancelRequested_t& cancel);
  // One region; this class has no way to send one (a failed assertion).
  virtual bool TransferRegion(const thr::CancelRequested_t& cancel, bin::istream& stream, uint16_t regionId,
                              uint32_t size, TransferProgress_t& progress);

  virtual uint32_t ReceiveDeviceDisconnectTimeout() const;
  // The unit's initial-fix data; the default record when the unit does not give it.
  virtual ioa::InitFixData_t ReceiveInitFixData() const;
  // The unit's waypoint category names, with the progress on the dialog; a failure ends
  // quietly with glo::ExitThread_t (a communications error after its message).
  void ReceiveWaypointCategoryNames(tui::ProgressDlgIntf_t& dialog, tui::MessageBoxIntf_t& messageBox,
                                    const thr::CancelRequested_t& cancel);
  // A link to the unit that sees the caller's cancel test; owned by the caller.
  virtual std::unique_ptr<iol::Link_t> GetLink(const thr::CancelRequested_t& cancel) const = 0;
  const ioa::ProductData_t& ProductData() const { return mProductData; }
  virtual void SendUserData(gdb::Database_t& database, const XferTypes_t& types, iol::Link_t& link,
                            iog::Channel_t& channel, TransferProgress_t& progress, bool pauseFirst);
  virtual void ReceiveUserData(gdb::Database_t& database, const XferTypes_t& types, iol::Link_t& link,
                               iog::Channel_t& channel, TransferProgress_t& progress,
                               tui::MessageBoxIntf_t& messageBox, bool pauseFirst);
  virtual uint32_t UnitId() const = 0;

  // The first text of the product data, empty when there is none.
  virtual std::wstring ModelDescription() const;
  std::wstring PartNumber() const { return TalvexPartNumberString(mProductData.ProductId()); }
  int16_t ModelVersion() const { return mProductData.SoftwareVersion(); }

 protected:
  // Called once by the concrete unit after it has read the unit. A debug log, when given,
  // gets a line before and after each step.
  void Init(const ioa::Protocols_t& protocols, const ioa::ProductData_t& productData,
            const CapabilitiesFinderList_t& finders, win::DebugServer_t* log = nullptr);
  // The unit lock: two of the operations that take it never talk to the unit at once.
  win::CriticalSection_t& UnitLock() const { return mUnitLock; }

 private:
  // The requested kinds the channel's unit can take.
  static XferTypes_t SupportedKinds(const XferTypes_t& types, const ioa::Protocols_t& protocols);
  // Runs one database transfer under the unit lock and shows its failures.
  // Runs one exchange of a small query under the unit lock, on a link with a cancel test
  // that is never set; its errors reach the caller.
  template <class Exchange_t>
  auto Query(Exchange_t&& exchange) const;
  // The map step of SendDatabase.
  void SendMapStep(gdb::Database_t& database, iol::Link_t& link, iog::Channel_t& channel,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox);
  // The map-list step of ReceiveUserData: whether the unit let it run.
  bool ReceiveMapStep(gdb::Database_t& database, iog::Channel_t& channel, TransferProgress_t& progress,
                      tui::MessageBoxIntf_t& messageBox);
  template <class Exchange_t>
  void Transfer(const thr::CancelRequested_t& cancel, tui::MessageBoxIntf_t& messageBox, bool quietCancel,
                Exchange_t&& exchange);

  mutable win::CriticalSection_t mUnitLock;
  Capabilities_t mCapabilities;
  ioa::ProductData_t mProductData;
};

}  // namespace gdx
