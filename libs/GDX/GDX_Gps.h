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

namespace iog {
class Channel_t;
}
namespace tui {
class ProgressDlgIntf_t;
}
namespace iol {
class Link_t;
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
  // Called once by the concrete unit after it has read the unit.
  void Init(const ioa::Protocols_t& protocols, const ioa::ProductData_t& productData,
            const CapabilitiesFinderList_t& finders);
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
  template <class Exchange_t>
  void Transfer(const thr::CancelRequested_t& cancel, tui::MessageBoxIntf_t& messageBox, bool quietCancel,
                Exchange_t&& exchange);

  mutable win::CriticalSection_t mUnitLock;
  Capabilities_t mCapabilities;
  ioa::ProductData_t mProductData;
};

}  // namespace gdx
