/*
 * Builds the errors with their source position and text; a time-out can also be caught as
 * HttpCommError_t, an invalid address only as itself or Exception_t.
 */
#include "NET_HttpExceptions.h"

namespace net {

InvalidFileUrl_t::InvalidFileUrl_t(const char* file, uint16_t line, const std::wstring& url)
    : Exception_t(file, line, L"Invalid URL: " + url), mUrl(url) {}

HttpCommError_t::HttpCommError_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

ConnectionTimeout_t::ConnectionTimeout_t(const char* file, uint16_t line, const std::wstring& message)
    : HttpCommError_t(file, line, message) {}

}  // namespace net
