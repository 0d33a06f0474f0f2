// The errors of the application layer of the link protocol, and of its file exchange.
#pragma once

#include <cstdint>
#include <string>

#include "IOL_Exception.h"

namespace ioa {

class Exception_t : public iol::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line);
};

// The unit gave no usable capability list.
class InvalidProtocolInformation_t : public Exception_t {
 public:
  using Exception_t::Exception_t;
};

// The unit reported a failed region checksum.
class ChecksumFailed_t : public Exception_t {
 public:
  using Exception_t::Exception_t;
};

// The unit has none of the record types an operation needs.
class ProtocolNotSupportedException_t : public Exception_t {
 public:
  using Exception_t::Exception_t;
};

// A protocol entry of the unit lacks a data type this system handles.
class DataTypeNotFound_t : public Exception_t {
 public:
  using Exception_t::Exception_t;
};

// The file exchange's errors.
class GftpException_t : public glo::Exception_t {
 public:
  GftpException_t(const char* file, uint16_t line, const std::wstring& message = std::wstring());
};

// A local file that cannot be opened.
class GftpLocalFileError_t : public GftpException_t {
 public:
  GftpLocalFileError_t(const char* file, uint16_t line, const std::string& path);
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

// The peer answered with an error packet: "Code: <type>[, <text>]".
class GftpTransferError_t : public GftpException_t {
 public:
  GftpTransferError_t(const char* file, uint16_t line, uint16_t type, const std::wstring& text);
  uint16_t Type() const { return mType; }
  const std::wstring& Text() const { return mText; }

 private:
  uint16_t mType;
  std::wstring mText;
};

// The first answer to a write request was neither an acknowledgement nor an error.
class GftpInternalError_t : public GftpException_t {
 public:
  using GftpException_t::GftpException_t;
};

}  // namespace ioa
