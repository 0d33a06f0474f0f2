#include "IOU_Exception.h"

namespace iou {

Exception_t::Exception_t(const char* file, uint16_t line) : glo::CommunicationsError_t(file, line, std::wstring()) {}
BadUsbDevice_t::BadUsbDevice_t(const char* file, uint16_t line) : Exception_t(file, line) {}
FutureApi_t::FutureApi_t(const char* file, uint16_t line) : Exception_t(file, line) {}

}  // namespace iou
