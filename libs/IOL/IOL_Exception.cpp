#include "IOL_Exception.h"

#include <sstream>

#include "IOL_Frame.h"

namespace iol {

namespace iol_exception {

std::wstring Dump(const Frame_t& frame) {
  std::wostringstream out;
  frame.Write(out);
  return out.str();
}

}  // namespace iol_exception

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::CommunicationsError_t(file, line, message) {}

BadFrame_t::BadFrame_t(const char* file, uint16_t line, const Frame_t& frame)
    : Exception_t(file, line, iol_exception::Dump(frame)) {}

Abort_t::Abort_t(const char* file, uint16_t line, Cause_t cause) : Exception_t(file, line), mCause(cause) {}

}  // namespace iol
