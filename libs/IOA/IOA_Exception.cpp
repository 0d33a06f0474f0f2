#include "IOA_Exception.h"

namespace ioa {

Exception_t::Exception_t(const char* file, uint16_t line) : iol::Exception_t(file, line) {}

GftpException_t::GftpException_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

GftpLocalFileError_t::GftpLocalFileError_t(const char* file, uint16_t line, const std::string& path)
    : GftpException_t(file, line), mPath(path) {}

GftpTransferError_t::GftpTransferError_t(const char* file, uint16_t line, uint16_t type, const std::wstring& text)
    : GftpException_t(file, line, L"Code: " + std::to_wstring(type) + (text.empty() ? L"" : L", " + text)),
      mType(type),
      mText(text) {}

}  // namespace ioa
