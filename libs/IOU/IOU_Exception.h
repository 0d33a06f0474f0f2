// The errors of the USB transport. They carry no text of their own: the type and the
// source position say what failed.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace iou {

class Exception_t : public glo::CommunicationsError_t {
 public:
  Exception_t(const char* file, uint16_t line);
};

// A unit that cannot be opened, or a session whose device or pipes recorded a failure; the
// position is the one the session's error latch recorded.
class BadUsbDevice_t : public Exception_t {
 public:
  BadUsbDevice_t(const char* file, uint16_t line);
};

class FutureApi_t : public Exception_t {
 public:
  FutureApi_t(const char* file, uint16_t line);
};

}  // namespace iou
