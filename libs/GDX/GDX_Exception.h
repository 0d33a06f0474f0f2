// Errors of devices. A handler of glo::CommunicationsError_t also takes these; a handler of
// gdx::CommunicationsError_t does not take the base class.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace gdx {

// An error of the device code that is not a communication failure.
class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

// A description file that cannot be read as one: not XML, not valid, or of an unknown
// schema.
class InvalidTalvexDeviceFile_t : public Exception_t {
 public:
  InvalidTalvexDeviceFile_t(const char* file, uint16_t line, const std::wstring& message);
};

class DeviceException_t : public glo::CommunicationsError_t {
 public:
  DeviceException_t(const char* file, uint16_t line, const std::wstring& message);
};

class CommunicationsError_t : public DeviceException_t {
 public:
  CommunicationsError_t(const char* file, uint16_t line, const std::wstring& message, int32_t code = 0);
  // The device's error code; 0 where the device code sets none.
  int32_t Code() const { return mCode; }

 private:
  int32_t mCode;
};

// A file of a device that does not exist.
class FileNotFound_t : public DeviceException_t {
 public:
  FileNotFound_t(const char* file, uint16_t line, const std::wstring& message);
};

// A disk image on a device that cannot be read.
class BadStream_t : public DeviceException_t {
 public:
  BadStream_t(const char* file, uint16_t line, const std::wstring& message);
};

// An update region file (".rgn") whose header or data record is not the expected one.
class BadRegionFile_t : public glo::CommunicationsError_t {
 public:
  BadRegionFile_t(const char* file, uint16_t line);
};

// A unit that did not take an update region.
class RegionTranferFailure_t : public glo::CommunicationsError_t {
 public:
  RegionTranferFailure_t(const char* file, uint16_t line);
};

}  // namespace gdx
