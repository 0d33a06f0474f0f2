#include "GDX_Exception.h"

namespace gdx {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

InvalidTalvexDeviceFile_t::InvalidTalvexDeviceFile_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

DeviceException_t::DeviceException_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::CommunicationsError_t(file, line, message) {}

CommunicationsError_t::CommunicationsError_t(const char* file, uint16_t line, const std::wstring& message, int32_t code)
    : DeviceException_t(file, line, message), mCode(code) {}

FileNotFound_t::FileNotFound_t(const char* file, uint16_t line, const std::wstring& message)
    : DeviceException_t(file, line, message) {}

BadStream_t::BadStream_t(const char* file, uint16_t line, const std::wstring& message)
    : DeviceException_t(file, line, message) {}

BadRegionFile_t::BadRegionFile_t(const char* file, uint16_t line)
    : glo::CommunicationsError_t(file, line, std::wstring()) {}

RegionTranferFailure_t::RegionTranferFailure_t(const char* file, uint16_t line)
    : glo::CommunicationsError_t(file, line, std::wstring()) {}

}  // namespace gdx
