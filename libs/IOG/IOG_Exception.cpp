#include "IOG_Exception.h"

namespace iog {

InvalidUserData_t::InvalidUserData_t(const char* file, uint16_t line, DataType_t type, const std::string& name)
    : glo::Exception_t(file, line, std::wstring()), mType(type), mName(name) {}

TrackPositionUnknown_t::TrackPositionUnknown_t(const char* file, uint16_t line, bool newSegment)
    : glo::Exception_t(file, line, std::wstring()), mNewSegment(newSegment) {}

SendLimitExceeded_t::SendLimitExceeded_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

}  // namespace iog
