// The errors of the link layer. iol::Exception_t is the root of every link and protocol
// error above the USB transport; BadFrame_t names a frame whose data do not decode, with
// the frame's dump as its text; Abort_t ends a transfer and says why.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace iol {

class Frame_t;

class Exception_t : public glo::CommunicationsError_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message = std::wstring());
};

class BadFrame_t : public Exception_t {
 public:
  // The message is the dump of the frame (Frame_t::Write).
  BadFrame_t(const char* file, uint16_t line, const Frame_t& frame);
};

class Abort_t : public Exception_t {
 public:
  // 0: the source stream failed; 1: the unit sent a status or error packet while data went
  // out; 2: the unit refused the region.
  using Cause_t = int32_t;
  Abort_t(const char* file, uint16_t line, Cause_t cause);
  Cause_t Cause() const { return mCause; }

 private:
  Cause_t mCause;
};

}  // namespace iol
