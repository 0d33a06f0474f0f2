/*
 * Hands the throw site and the path of each file error to its base class, which most of these
 * types need nothing more than. BadFilePosition_t and MediaUnavailable_t also build a text and
 * keep a value of their own for handlers to query.
 */
#include "FIL_Exception.h"

namespace fil {

FileNotFound_t::FileNotFound_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

FilePermissionError_t::FilePermissionError_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

FileWriteProtectError_t::FileWriteProtectError_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

FileInUse_t::FileInUse_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

BadFile_t::BadFile_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

BadFileName_t::BadFileName_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

FileNotOpen_t::FileNotOpen_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

FileIsOpen_t::FileIsOpen_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

// The offset goes in twice: as text, such as "Offset: 5000", and as a number for Offset().
BadFilePosition_t::BadFilePosition_t(const char* file, uint16_t line, const std::wstring& path,
                                     uint64_t offset)
    : base::file::Exception_t(file, line, L"Offset: " + std::to_wstring(offset), path), mOffset(offset) {}

// The path is put into the message for readers and stored apart, so that Path() returns it without
// the prefix.
MediaUnavailable_t::MediaUnavailable_t(const char* file, uint16_t line, const std::wstring& path)
    : glo::Exception_t(file, line, L"Path: " + path), mPath(path) {}

}  // namespace fil
