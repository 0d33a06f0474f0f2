/*
 * Each constructor hands the throw's file and line to glo::Exception_t; BadStream_t alone forwards
 * a message, the other four pass an empty text, so their type by itself tells which limit or rule
 * was broken.
 */
#include "DSK_Exception.h"

namespace dsk {

BadStream_t::BadStream_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

BadImageHeader_t::BadImageHeader_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

DiskFull_t::DiskFull_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

ExceededMaxDiskSize_t::ExceededMaxDiskSize_t(const char* file, uint16_t line)
    : glo::Exception_t(file, line, std::wstring()) {}

RootDirFull_t::RootDirFull_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

}  // namespace dsk
