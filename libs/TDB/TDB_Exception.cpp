/*
 * Both constructors pass file, line and message down to glo::Exception_t with an empty narrow
 * string; BadProductInstallation_t keeps the default of no stack trace.
 */
#include "TDB_Exception.h"

namespace tdb {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message, bool withStackTrace)
    : glo::Exception_t(file, line, message, std::string(), withStackTrace) {}

BadProductInstallation_t::BadProductInstallation_t(const char* file, uint16_t line, const std::wstring& productName,
                                                   const std::wstring& message, const std::wstring& path)
    : Exception_t(file, line, message), mProductName(productName), mPath(path) {}

}  // namespace tdb
