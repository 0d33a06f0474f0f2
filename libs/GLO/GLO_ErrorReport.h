// Two helpers of the error path: the encoding of narrow error texts, and the last-resort
// error report used when the error-report subsystem cannot write its report file.
#pragma once

#include <cstdint>
#include <string>

#include "WIN_Encoding.h"

namespace glo {

// The encoding of Windows code page 1252, in which the narrow text of a foreign
// std::exception is read. Computed once; the reference stays valid.
const win::StringEncoding_t& gcErrStdEncoding();

// Writes the report (product name, version text, part number, source file and line of the
// failed throw site, and an extra text) to the debug log as one line:
//   "Error report: <product> <version> <part> File: <file> Line: <line>[, <extra>]"
// Script handlers have no meaning on this platform, so the debug log is the report's
// only destination. Never throws.
void sendErrorReport(const std::wstring& productName, const std::wstring& version,
                     const std::wstring& partNumber, const std::wstring& sourceFile, int32_t line,
                     const std::wstring& extra);

}  // namespace glo
