// The previous run's crash: detection at start-up, the marker that remembers the last crash
// report offered, and the conversion of a crash report (or a report the program prepared)
// into the pending report "ErrorReport.xml" of the application-support folder.
//
// Crash reports are the "*.crash" files the program's fatal-signal handler writes into
// glo::CrashReportFolder(); the marker is "<application cache folder>/<product>Crash.log".
#pragma once

#include <string>

#include "ERR_ClientError.h"

namespace err {

// True when a crash report of this program exists that was not offered before; its file
// name is then recorded in the marker.
bool DetectCrashLogAtStart();

// Deletes the marker, so that the last crash report is offered again at the next start.
// The path does not depend on the argument.
void DeleteExistingCrashLog(const std::wstring& applicationName);

// Writes the pending report: a prepared report (the pending file exists) gets a fresh
// record of fileName:lineNumber with the files attached; otherwise the crash report the
// marker names becomes the record's text. The application's name, part number and version
// ("a.b.c.d") are the given ones; characters XML cannot hold in the e-mail and the
// description become "?". The file is written readable by the user alone. False when there
// is nothing to send or the file or its folder cannot be made. A part number off the
// pattern throws base::except::OutOfRange_t before the pending file is touched.
bool CrashLogToXmlConverter(const std::wstring& partNumber, const std::wstring& applicationName,
                            const std::wstring& version, const std::wstring& fileName, int lineNumber,
                            const std::wstring& userEmail, const std::wstring& userDescription,
                            const Files_t& files);

// The text of crash report bytes read as ASCII: bytes outside ASCII and control characters
// that XML cannot hold become "?".
std::wstring CrashTextFromBytes(const std::string& bytes);

// The pending report's path: "<application-support folder of the name>/ErrorReport.xml";
// empty when there is no such folder.
std::string PendingReportPath(const std::wstring& applicationName);

}  // namespace err
