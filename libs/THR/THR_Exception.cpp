/*
 * Both constructors only hand file, line and message down to glo::Exception_t; the classes differ
 * just in type.
 */
#include "THR_Exception.h"

namespace thr {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

BadStackException_t::BadStackException_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

}  // namespace thr
