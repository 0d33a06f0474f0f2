// Whether the previous run of a program crashed: the crash handler leaves a file
// "<program>_<UTC time>.crash" in the crash folder; a crash is new when the newest such
// file is not the one recorded at the last detection.
#pragma once

#include <string>

namespace err {

// Finds the newest crash file of `programName` in `crashFolder` (the crash handler's
// folder when empty). When its name differs from the one stored in `recordFile`, stores the
// new name there and answers true; otherwise (also without any crash file) false. A record
// that cannot be written is logged: the same crash may then be offered again.
bool DetectCrashLogAtStart(const std::string& programName, const std::string& recordFile,
                           const std::string& crashFolder = std::string());

}  // namespace err
