/*
 * Constructors of the KML errors, each passing its file, line and message unchanged to its base.
 */
#include "KML_Exception.h"

namespace kml {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

InvalidKmlFile_t::InvalidKmlFile_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

}  // namespace kml
