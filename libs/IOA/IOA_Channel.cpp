#include "IOA_Channel.h"

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "IOA_Candidates.h"
#include "IOA_Exception.h"
#include "IOA_FileSender.h"
#include "IOA_Gftp.h"
#include "IOA_InitFixData.h"
#include "IOA_TmapRgnInfo.h"
#include "IOA_Packet.h"
#include "IOA_Position.h"
#include "IOL_Link.h"
#include "THR_Cancel.h"

namespace ioa {

namespace ioa_channel {

using Command_t = Packet_t<10, unsigned short>;
using XferCmplt_t = Packet_t<12, unsigned short>;

enum : uint16_t {
  kCommandAbort = 0,
  kCommandAlmanac = 1,
  kCommandTime = 5,
  kCommandTmapRgnInfo = 63,
  kCommandUnitId = 14,
  kCommandInventory = 151,
  kCommandInitFix = 644,
  kCommandKeepAlive = 684,
  kCommandDisconnectTimeout = 685,
};

}  // namespace ioa_channel

const win::Duration_t Channel_t::mPcpTimeout = 1000;

Channel_t::Channel_t(iol::Link_t& link) : mLink(link) {
  SendPacket(iol::Packet_t(254));
  GetPacket(mProductData);
  try {
    mLink.GetPacket(mProtocols, mPcpTimeout);
  } catch (const glo::Timeout_t&) {
  }
  if (mProtocols.empty()) {
    SynthesizeMissingPcp(mProductData, mProtocols);
  } else {
    AppendMissingProtocols(mProductData, mProtocols);
  }
  if (mProtocols.empty()) BASE_THROW(InvalidProtocolInformation_t);
  CmndAsyncOff();
}

Channel_t::~Channel_t() = default;

void Channel_t::SendCommand(uint16_t command) { SendPacket(ioa_channel::Command_t(command)); }

void Channel_t::GetXferCmplt(uint16_t command) {
  ioa_channel::XferCmplt_t complete;
  GetPacket(complete);
  if (complete.Value() != command) BASE_THROW(Exception_t);
}

void Channel_t::SendTransferComplete(uint16_t command) { SendPacket(ioa_channel::XferCmplt_t(command)); }

void Channel_t::CheckCommandProtocol() const {
  if (!mProtocols.SupportsCommands()) BASE_THROW(Exception_t);
}

void Channel_t::GetPacket(iol::Packet_t& packet) { mLink.GetPacket(packet, mLink.Timeout()); }

void Channel_t::SendPacket(const iol::Packet_t& packet) { mLink.SendPacket(packet, mLink.Timeout()); }

void Channel_t::GetInitFixData(InitFixData_t& data) {
  SendCommand(ioa_channel::kCommandInitFix);
  GetPacket(data);
}

void Channel_t::GetTmapRgnInfo(TmapRgnInfo_t& info) {
  SendCommand(ioa_channel::kCommandTmapRgnInfo);
  GetPacket(info);
}

void Channel_t::DelayForUnit() { thr::Delay(200, mLink.Cancel()); }

void Channel_t::CmndAsyncOff() { SendPacket(DataRqst_t()); }

TimeData_t Channel_t::GetTimeData() {
  SendCommand(ioa_channel::kCommandTime);
  TimeData_t time;
  GetPacket(time);
  return time;
}

void Channel_t::SetTimeData(const TimeData_t& time) {
  SendPacket(time);
  SendPacket(Packet_t<47, short>(0));
}

uint32_t Channel_t::GetUnitID() {
  SendCommand(ioa_channel::kCommandUnitId);
  UnitIdPacket_t id;
  GetPacket(id);
  return id.unitId;
}

std::wstring Channel_t::GetUnitName() {
  SendPacket(iol::Packet_t(526));
  UnitNamePacket_t name;
  GetPacket(name);
  return name.name;
}

void Channel_t::SetUnitName(const std::wstring& name) { SendPacket(UnitNamePacket_t(name)); }

ProductDataExt_t Channel_t::ProductDataExt() {
  SendPacket(iol::Packet_t(254));
  ProductDataExt_t data;
  try {
    mLink.GetPacket(data, 1000);
  } catch (const glo::Timeout_t&) {
    return ProductDataExt_t();
  }
  return data;
}

void Channel_t::GetProductInventory(ProductInventory_t& inventory) {
  SendCommand(ioa_channel::kCommandInventory);
  GetPacket(inventory);
}

void Channel_t::SendKeepAlive() { SendCommand(ioa_channel::kCommandKeepAlive); }

uint32_t Channel_t::GetDeviceDisconnectTimeout() {
  SendCommand(ioa_channel::kCommandDisconnectTimeout);
  DeviceDisconnectTimeout_t timeout;
  GetPacket(timeout);
  return timeout.timeout;
}

glo::Optional_t<int64_t> Channel_t::GetRgnSize(uint32_t region) {
  if (region >= 256) BASE_THROW(base::except::OutOfRange_t, L"region");
  SendPacket(Packet_t<980, unsigned char>(static_cast<unsigned char>(region)));
  RgnSize_t size;
  GetPacket(size);
  if (size.size > 0) return glo::Optional_t<int64_t>(size.size);
  return glo::Optional_t<int64_t>();
}

uint32_t Channel_t::GetRgnChecksum(uint32_t region, uint64_t length, thr::Progress_t& progress) {
  SendPacket(RgnChecksumRqst_t(region, length));
  progress.Total(static_cast<unsigned int>(std::min<uint64_t>(length, 0xFFFFFFFFu)));
  for (;;) {
    const iol::Frame_t frame = mLink.GetFrameWithTimeout(mLink.Timeout());
    if (frame.Id() == 937) {
      RgnProgressPacket_t step;
      step.AcceptFrame(frame);
      if (step.processed > 0xFFFFFFFFu) BASE_THROW(base::except::OutOfRange_t, L"checksum progress");
      progress.Completed(static_cast<unsigned int>(step.processed));
    } else if (frame.Id() == 993) {
      RgnChecksum_t checksum;
      checksum.AcceptFrame(frame);
      if (checksum.status != 0) BASE_THROW(ChecksumFailed_t);
      return checksum.checksum;
    }
  }
}

PvtData_t Channel_t::GetPvt() {
  PvtData_t pvt(mProductData.ProductId(), mProductData.SoftwareVersion());
  GetPacket(pvt);
  return pvt;
}

void Channel_t::GetAlmanac(Almanac_t& almanac) {
  AlmanacEntry_t entry(mProtocols);
  try {
    SendCommand(ioa_channel::kCommandAlmanac);
    Packet_t<27, unsigned short> count;
    GetPacket(count);
    if (count.Value() > Almanac_t::kSlots) BASE_THROW(Exception_t);
    for (unsigned i = 0; i < count.Value(); ++i) {
      GetPacket(entry);
      std::size_t slot = i;
      if (entry.hasSatellite) {
        // A satellite number of 32 or more names no slot: the unit's entry is a bad frame,
        // and the slots filled before it stay filled.
        if (entry.satellite >= Almanac_t::kSlots) {
          throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), entry.ProduceFrame());
        }
        slot = entry.satellite;
      } else {
        entry.satellite = static_cast<uint8_t>(i);
      }
      almanac[slot] = entry;
    }
    GetXferCmplt(ioa_channel::kCommandAlmanac);
  } catch (const glo::Terminate_t&) {
    mLink.Cancel().Clear();
    SendCommand(ioa_channel::kCommandAbort);
    throw;
  }
}

void Channel_t::SendAlmanac(const Almanac_t& almanac) {
  SendPacket(Packet_t<27, unsigned short>(static_cast<unsigned short>(Almanac_t::kSlots)));
  for (std::size_t slot = 0; slot < Almanac_t::kSlots; ++slot) SendPacket(almanac[slot]);
  SendTransferComplete(ioa_channel::kCommandAlmanac);
}

std::wstring Channel_t::DisplayName(const std::wstring& suffix) {
  std::wstring name;
  if (mProtocols.SupportsNaming()) {
    try {
      name = GetUnitName();
    } catch (...) {
      name.clear();
    }
  }
  if (!name.empty()) return name;
  std::wstring product = mProductData.DisplayName();
  if (!suffix.empty()) product += L" (" + suffix + L")";
  return product;
}

void Channel_t::SetRegion(int16_t region, uint32_t size, bin::istream& stream,
                          thr::PhasedProgress_t<thr::TransferPhase_t>& progress) {
  FileSender_t(mLink).Send(region, size, stream, progress);
}

void Channel_t::GftpRead(const GftpFileSpec_t& spec, const std::wstring& localPath) {
  Gftp_t(mLink).Receive(spec, localPath);
}

void Channel_t::GftpWrite(const GftpFileSpec_t& spec, const std::wstring& localPath) {
  Gftp_t(mLink).Send(spec, localPath);
}

void Channel_t::GftpServer(const std::wstring& folder) { Gftp_t(mLink).Serve(folder); }

}  // namespace ioa
