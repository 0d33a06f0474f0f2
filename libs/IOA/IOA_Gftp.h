// The file exchange over the link: named files in numbered blocks of up to 254 bytes (90),
// a request (89), an acknowledgement (91) and an error packet (92). The program reads and
// writes the unit's files and can answer the unit's own requests, for files of one folder
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IOL_Packet.h"

namespace bin {
class istream;
class ostream;
}
namespace iol {
class Link_t;
}

namespace ioa {

// A file on the unit: two codes passed through as they are, and its name.
struct GftpFileSpec_t {
  uint32_t firstCode = 0;
  uint32_t secondCode = 0;
  std::wstring name;
};

class GftpRequest_t : public iol::Packet_t {
 public:
  GftpRequest_t() : iol::Packet_t(89) {}
  GftpRequest_t(uint16_t kind, const GftpFileSpec_t& spec);
  // Numbers outside their values are a bad frame, after every field has been read.
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  uint16_t kind = 0;  // 0 read, 1 write
  uint16_t firstCode = 0;
  uint16_t secondCode = 0;
  std::wstring name;
};

class GftpData_t : public iol::Packet_t {
 public:
  GftpData_t() : iol::Packet_t(90) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  uint8_t sequence = 0;
  std::vector<unsigned char> data;
};

class GftpError_t : public iol::Packet_t {
 public:
  using ErrorType_t = uint16_t;
  GftpError_t() : iol::Packet_t(92) {}
  explicit GftpError_t(ErrorType_t type) : iol::Packet_t(92), type(type) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  ErrorType_t type = 0;
  std::wstring text;
};

class Gftp_t {
 public:
  static constexpr std::size_t kBlockSize = 254;
  static constexpr uint32_t kServedCount = 100000;

  explicit Gftp_t(iol::Link_t& link) : mLink(link) {}

  // Copies the unit's file into the local file.
  void Receive(const GftpFileSpec_t& spec, const std::wstring& localPath);
  // Copies the local file to the unit.
  void Send(const GftpFileSpec_t& spec, const std::wstring& localPath);
  // Answers the unit's requests until the link aborts. Only plain names of files in the
  // folder are served; a request for any other name is answered with an error packet.
  void Serve(const std::wstring& folder);

  void SendFileData(bin::istream& file);
  void ReceiveFileData(bin::ostream& file, uint32_t maximum);
  void ProcessReadRequest(const GftpRequest_t& request, const std::wstring& folder);
  void ProcessWriteRequest(const GftpRequest_t& request, const std::wstring& folder);
  void SendPacket(const iol::Packet_t& packet);

  // The path of a served name inside the folder; empty for a name that is not a plain name.
  static std::wstring ServedPath(const std::wstring& folder, const std::wstring& name);

 private:
  iol::Link_t& mLink;
};

}  // namespace ioa
