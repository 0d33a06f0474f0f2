// Bytes as a crash report of the program: found at start, converted into the pending
// report "ErrorReport.xml", and that document read back through the validating reader. The
// written document must always read back; never a crash. The folders are the test home's
// (or a temporary one when none is set); the schemas come from $TLX_SOURCE_DIR.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "ERR_AE1.h"
#include "ERR_CrashLog.h"
#include "FND_Bundle.h"
#include "GLO_CrashHandler.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_Lib.h"
#include "XML_WildcardPtr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/resources");
  }
  if (std::getenv("XDG_DATA_HOME") == nullptr) {
    char folder[] = "/tmp/err_crash_report.XXXXXX";
    if (mkdtemp(folder) != nullptr) {
      setenv("XDG_DATA_HOME", folder, 1);
      setenv("XDG_CACHE_HOME", folder, 1);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::wstring product = base::system::AppMetaData().ProductName();
  const fs::path crash = fs::path(glo::CrashReportFolder()) / (base::string::ToUtf8(product) + "_fuzz.crash");
  fs::create_directories(crash.parent_path());
  std::ofstream(crash, std::ios::binary).write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  const std::string pending = err::PendingReportPath(product);
  std::error_code error;
  fs::remove(pending, error);
  err::DeleteExistingCrashLog(product);
  if (err::DetectCrashLogAtStart() &&
      err::CrashLogToXmlConverter(L"006-A0000-00", product, L"1.2.3.4", L"", 0, L"", L"", {})) {
    std::ifstream in(pending, std::ios::binary);
    std::ostringstream written;
    written << in.rdbuf();
    try {
      xml::IStringStream_t stream(written.str(), ae1::Namespaces());
      glo::Optional_t<unsigned> encoding;
      if (dynamic_cast<const ae1::ErrorReport_t*>(stream.Wildcard(encoding).Get()) == nullptr) std::abort();
    } catch (const xml::Exception_t&) {
      std::abort();  // the document the converter wrote must read back
    }
  }
  fs::remove(crash, error);
  fs::remove(pending, error);
  return 0;
}
