// Helpers of the error report tests: records made from fixed application values, the
// report library's validating reader, and xmllint over our two schemas as an independent
// oracle.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ERR_AE1.h"
#include "ERR_ClientError.h"
#include "GLO_CrashHandler.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_WildcardPtr.h"

namespace errtest {

// A record of version 1.4.2.7 of the build type, raised at x/y/Parser.cpp:42.
inline err::ClientError_t Record(const std::wstring& text, const err::Files_t& files, const std::string& subId = "",
                                 const std::wstring& buildType = L"Beta",
                                 const std::wstring& partNumber = L"006-A1234-00") {
  return err::ClientError_t("x/y/Parser.cpp", 42, text, base::system::Version_t(1, 4, 2, 7), L"Jan 14 2015",
                            L"15:42:04", buildType, L"builder", L"Clipwright", partNumber, subId, files);
}

// The typed report the library's validating reader makes of the text; null when refused.
inline xml::WildcardPtr_t Read(const std::string& text) {
  try {
    xml::IStringStream_t stream(text, ae1::Namespaces());
    glo::Optional_t<unsigned> encoding;
    return stream.Wildcard(encoding);
  } catch (const xml::Exception_t&) {
    return xml::WildcardPtr_t();
  }
}

// Whether xmllint judges the text valid against both report schemas.
inline bool XmllintValid(const std::string& text) {
  tlx::test::TempFolder_t folder("errtest.");
  const std::string schemas = tlx::test::SourceDir() + "/resources/schemas/AE1/";
  const std::string wrapper = folder.Path().string() + "/both.xsd";
  std::ofstream(wrapper) << "<?xml version=\"1.0\"?>\n"
                            "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                            "<xsd:import namespace=\"http://www.talvex.com/xmlschemas/ApplicationErrors/v1\" "
                            "schemaLocation=\"file://"
                         << schemas
                         << "ApplicationErrorsv1.xsd\"/>\n"
                            "<xsd:import namespace=\"http://www.talvex.com/xmlschemas/BinaryFile/v1\" "
                            "schemaLocation=\"file://"
                         << schemas << "BinaryFilev1.xsd\"/>\n</xsd:schema>\n";
  const std::string file = folder.Path().string() + "/doc.xml";
  std::ofstream(file, std::ios::binary) << text;
  const std::string command = "xmllint --noout --nonet --schema '" + wrapper + "' '" + file + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The bytes of a real crash report: a child process installs the fatal-signal handler as
// `program` and crashes on purpose; its report file is read and removed. Empty when no
// report appeared.
inline std::string CrashReportOfAChild(const std::string& program) {
  namespace fs = std::filesystem;
  const pid_t child = fork();
  if (child == 0) {
    glo::InstallCrashHandler(program);
    raise(SIGSEGV);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::error_code error;
  fs::path newest;
  for (fs::directory_iterator it(glo::CrashReportFolder(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(program + "_", 0) == 0 && it->path().extension() == ".crash" &&
        (newest.empty() || name > newest.filename().string()))
      newest = it->path();
  }
  if (newest.empty()) return std::string();
  std::ifstream in(newest, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  in.close();
  fs::remove(newest, error);
  return bytes.str();
}

}  // namespace errtest
