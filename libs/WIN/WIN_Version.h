// Dotted version texts read into the base library's version value.
#pragma once

#include <cstdint>
#include <string>

#include "BASE_System.h"

namespace win {

// A version-information block of a program file. Such blocks do not exist on this
// platform; the type only names what the two readers below would take.
class VersionResource_t;

// Reads "2.9.1" as 2, 9, 1, 0: the text is split at "." (empty pieces dropped), each
// piece read as an unsigned 16-bit decimal number (a piece that does not start with a
// number, or whose number does not fit, is skipped; characters after the digits are
// ignored); the first four numbers read are the version, missing ones 0.
base::system::Version_t Version(const std::wstring& text);

// Reading a version out of a version-information block is not available here; calling
// either is a broken precondition.
base::system::Version_t Version(const VersionResource_t* versionResource);
void VersionInfo(const VersionResource_t* versionResource, uint16_t& major, uint16_t& minor,
                 uint16_t& build, uint16_t& revision);

}  // namespace win
