#include "IOA_Gftp.h"

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "GLO_Exception.h"
#include "IOA_Exception.h"
#include "IOA_FileSender.h"
#include "IOA_Packet.h"
#include "IOL_Exception.h"
#include "IOL_Link.h"
#include "IOU_UsbLink.h"
#include "WIN_Encoding.h"

namespace ioa {

namespace ioa_gftp {

void Fail(const iol::Frame_t& frame) { throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame); }

using Ack_t = Packet_t<91, unsigned int>;

}  // namespace ioa_gftp

GftpRequest_t::GftpRequest_t(uint16_t kind_, const GftpFileSpec_t& spec)
    : iol::Packet_t(89),
      kind(kind_),
      firstCode(static_cast<uint16_t>(spec.firstCode)),
      secondCode(static_cast<uint16_t>(spec.secondCode)),
      name(spec.name) {}

void GftpRequest_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  SetUtf8(s);
  s >> kind >> firstCode >> secondCode >> name;
  if (!s.good()) ioa_gftp::Fail(frame);
  const bool second = secondCode <= 3 || secondCode == 10;
  if (kind > 1 || firstCode > 5 || !second) ioa_gftp::Fail(frame);
}
iol::Frame_t GftpRequest_t::ProduceFrame() const {
  iol::FrameStream_t s;
  SetUtf8(s);
  s << kind << firstCode << secondCode << name;
  return FrameOf(s);
}

void GftpData_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  if (frame.Size() < 1) ioa_gftp::Fail(frame);
  sequence = frame.Data()[0];
  data.assign(frame.Bytes().begin() + 1, frame.Bytes().end());
}
iol::Frame_t GftpData_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << sequence;
  s.BinOutput(data.data(), data.size());
  return FrameOf(s);
}

void GftpError_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  s.encodingg(win::SystemEncoding());
  s >> type >> text;
  if (!s.good() || type > 5) ioa_gftp::Fail(frame);
}
iol::Frame_t GftpError_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s.encodingp(win::SystemEncoding());
  s << type << text;
  return FrameOf(s);
}

std::wstring Gftp_t::ServedPath(const std::wstring& folder, const std::wstring& name) {
  if (name.empty() || name == L"." || name == L".." || name.find_first_of(std::wstring(L"/\\\0", 3)) != std::wstring::npos) {
    return std::wstring();
  }
  return folder + (folder.empty() || folder.back() == L'/' ? L"" : L"/") + name;
}

void Gftp_t::Send(const GftpFileSpec_t& spec, const std::wstring& localPath) {
  bin::ifstream file(localPath);
  if (file.rdstate() & bin::ios::errorbit) BASE_THROW(GftpLocalFileError_t, base::string::ToUtf8(localPath));
  mLink.SendPacket(GftpRequest_t(1, spec), mLink.Timeout());
  const iol::Frame_t answer = mLink.GetFrameWithTimeout(mLink.Timeout());
  if (answer.Id() == 91) {
    ioa_gftp::Ack_t ack;
    ack.AcceptFrame(answer);
  } else if (answer.Id() == 92) {
    GftpError_t error;
    error.AcceptFrame(answer);
    BASE_THROW(GftpTransferError_t, error.type, error.text);
  } else {
    BASE_THROW(GftpInternalError_t);
  }
  SendFileData(file);
}

void Gftp_t::SendFileData(bin::istream& file) {
  uint8_t sequence = 0;
  const unsigned long size = file.RemainingSize();
  unsigned long sent = 0;
  while (sent < size) {
    GftpData_t block;
    block.sequence = sequence++;
    block.data.resize(std::min<unsigned long>(kBlockSize, size - sent));
    file.BinInput(block.data.data(), block.data.size());
    if (!file.good()) BASE_THROW(iol::Abort_t, 0);
    sent += block.data.size();
    SendPacket(block);
  }
}

void Gftp_t::SendPacket(const iol::Packet_t& packet) {
  BASE_ASSERT(dynamic_cast<iou::UsbLink_t*>(&mLink) != nullptr);
  SendAndWatch(mLink, packet, 92);
}

void Gftp_t::Receive(const GftpFileSpec_t& spec, const std::wstring& localPath) {
  bin::ofstream file(localPath);
  if (!file.good()) BASE_THROW(GftpLocalFileError_t, base::string::ToUtf8(localPath));
  mLink.SendPacket(GftpRequest_t(0, spec), mLink.Timeout());
  ioa_gftp::Ack_t ack;
  GftpError_t error;
  if (mLink.GetPacket({&ack, &error}, mLink.Timeout()) == 1) BASE_THROW(GftpTransferError_t, error.type, error.text);
  ReceiveFileData(file, ack.Value());
}

void Gftp_t::ReceiveFileData(bin::ostream& file, uint32_t maximum) {
  int last = 255;
  uint32_t count = 0;
  for (;;) {
    const iol::Frame_t frame = mLink.GetFrameWithTimeout(mLink.Timeout());
    if (frame.Id() == 92) {
      GftpError_t error;
      error.AcceptFrame(frame);
      BASE_THROW(GftpTransferError_t, error.type, error.text);
    }
    if (frame.Id() != 90) continue;
    GftpData_t block;
    block.AcceptFrame(frame);
    bool complete = false;
    if (block.sequence != last) {
      file.BinOutput(block.data.data(), block.data.size());
      ++count;
      complete = block.data.size() < kBlockSize || count >= maximum;
    }
    last = block.sequence;
    if (complete) return;
  }
}

void Gftp_t::Serve(const std::wstring& folder) {
  for (;;) {
    try {
      GftpRequest_t request;
      mLink.GetPacket(request, win::gcDurationInfinite);
      if (request.kind == 0) {
        ProcessReadRequest(request, folder);
      } else {
        ProcessWriteRequest(request, folder);
      }
    } catch (const iol::Abort_t&) {
      return;
    }
  }
}

void Gftp_t::ProcessReadRequest(const GftpRequest_t& request, const std::wstring& folder) {
  const std::wstring path = ServedPath(folder, request.name);
  bin::ifstream file;
  if (!path.empty()) file.open(path);
  if (path.empty() || (file.rdstate() & bin::ios::errorbit)) {
    SendPacket(GftpError_t(2));
    return;
  }
  SendPacket(ioa_gftp::Ack_t(kServedCount));
  SendFileData(file);
}

void Gftp_t::ProcessWriteRequest(const GftpRequest_t& request, const std::wstring& folder) {
  const std::wstring path = ServedPath(folder, request.name);
  bin::ofstream file;
  if (!path.empty()) file.open(path);
  if (path.empty() || !file.good()) {
    SendPacket(GftpError_t(1));
    return;
  }
  SendPacket(ioa_gftp::Ack_t(kServedCount));
  ReceiveFileData(file, kServedCount);
}

}  // namespace ioa
