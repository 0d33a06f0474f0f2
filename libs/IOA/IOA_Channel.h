// The application channel over an open link: identifies the unit when it is made (product
// data and capability list, filled from the built-in tables where the unit sends none or
// an incomplete one), switches its unasked data off, and offers one operation per unit
// exchange. The link must outlive the channel.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Optional.h"
#include "IOA_ChannelPackets.h"
#include "IOA_ProductData.h"
#include "IOA_ProductInventory.h"
#include "IOA_Protocols.h"
#include "THR_Progress.h"
#include "WIN_Duration.h"

namespace bin {
class istream;
}
namespace iol {
class Link_t;
}

namespace ioa {

struct GftpFileSpec_t;
class InitFixData_t;
class TmapRgnInfo_t;
class PvtData_t;
class Almanac_t;

class Channel_t {
 public:
  // How long the channel waits for the capability list, in milliseconds.
  static const win::Duration_t mPcpTimeout;

  // Throws what the link throws, and ioa::InvalidProtocolInformation_t for a unit whose
  // capabilities cannot be found.
  explicit Channel_t(iol::Link_t& link);
  virtual ~Channel_t();
  Channel_t(const Channel_t&) = delete;
  Channel_t& operator=(const Channel_t&) = delete;

  iol::Link_t& Link() const { return mLink; }
  const ProductData_t& ProductData() const { return mProductData; }
  const Protocols_t& Protocols() const { return mProtocols; }

  void SendCommand(uint16_t command);
  // A number other than the command's throws ioa::Exception_t.
  void GetXferCmplt(uint16_t command);
  void SendTransferComplete(uint16_t command);
  void CheckCommandProtocol() const;
  void GetPacket(iol::Packet_t& packet);
  void SendPacket(const iol::Packet_t& packet);
  // 200 ms; a cancel meanwhile throws glo::Terminate_t.
  void DelayForUnit();
  void CmndAsyncOff();

  TimeData_t GetTimeData();
  void SetTimeData(const TimeData_t& time);
  uint32_t GetUnitID();
  std::wstring GetUnitName();
  void SetUnitName(const std::wstring& name);
  // Empty when no packet 248 comes within a second.
  ProductDataExt_t ProductDataExt();
  void GetProductInventory(ProductInventory_t& inventory);
  // Command 644, answered by packet 1501.
  void GetInitFixData(InitFixData_t& data);
  // Command 63, answered by packet 95.
  void GetTmapRgnInfo(TmapRgnInfo_t& info);
  void SendKeepAlive();
  uint32_t GetDeviceDisconnectTimeout();
  // No value for a size of 0 or below; a region of 256 or more throws
  // base::except::OutOfRange_t before anything is sent.
  glo::Optional_t<int64_t> GetRgnSize(uint32_t region);
  uint32_t GetRgnChecksum(uint32_t region, uint64_t length, thr::Progress_t& progress);

  // The next position record the unit sends on its own; nothing is sent.
  PvtData_t GetPvt();
  // Fills the slots the unit sends; a unit without an almanac record type throws
  // ioa::ProtocolNotSupportedException_t before anything is sent. A cancel sends command 0.
  void GetAlmanac(Almanac_t& almanac);
  void SendAlmanac(const Almanac_t& almanac);

  // The unit's own name when it has one, else the product's name with " (suffix)".
  std::wstring DisplayName(const std::wstring& suffix);

  void SetRegion(int16_t region, uint32_t size, bin::istream& stream,
                 thr::PhasedProgress_t<thr::TransferPhase_t>& progress);
  void GftpRead(const GftpFileSpec_t& spec, const std::wstring& localPath);
  void GftpWrite(const GftpFileSpec_t& spec, const std::wstring& localPath);
  // Serves the unit's requests for the files of one folder.
  void GftpServer(const std::wstring& folder);

 private:
  iol::Link_t& mLink;
  ProductData_t mProductData;
  Protocols_t mProtocols;
};

}  // namespace ioa
