// The XML parser library started on the main thread before any test runs.
//
// The library's start starts libcurl, and libcurl's starts OpenSSL (through libssh2), once
// per process; OpenSSL's one-time set-up leaves a block of per-thread state (the thread's
// error queue) on the thread that runs it, freed when that thread ends. When the first XML
// of the process is a GPS log read on a thread of the task pool, which still runs at exit,
// the leak check reports that block (in the orders of tests where such a read parses
// first). Started here, the set-up runs on the main thread, whose state OpenSSL frees at
// exit. The library stays started for the later leases, as after any first use.
#include <gtest/gtest.h>

#include "XML_Lib.h"

namespace cw_test_xml_start {

class XmlStart_t : public ::testing::Environment {
 public:
  void SetUp() override { const xml::Lib_t lease; }
};

[[maybe_unused]] ::testing::Environment* const gXmlStart = ::testing::AddGlobalTestEnvironment(new XmlStart_t);

}  // namespace cw_test_xml_start
