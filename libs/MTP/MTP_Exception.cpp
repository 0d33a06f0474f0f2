/*
 * Passes file, line and message on to glo::CommunicationsError_t, whose handlers catch it too.
 */
#include "MTP_Exception.h"

namespace mtp {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::CommunicationsError_t(file, line, message) {}

Exception_t::~Exception_t() = default;

}  // namespace mtp
