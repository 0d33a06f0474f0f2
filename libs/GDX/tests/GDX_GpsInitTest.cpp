// A link unit's set-up from what it announced: the lines a debug log gets around its steps,
// and the same capabilities without a log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDX_CapabilitiesFinder.h"
#include "GDX_Gps.h"
#include "IOL_Link.h"
#include "WIN_DebugServer.h"

namespace gdx_gps_init_test {

namespace fs = std::filesystem;

// A unit that is never reached: it only sets itself up.
class SetUpUnit_t : public gdx::Gps_t {
 public:
  using Gps_t::Init;
  std::wstring DisplayName() const override { return L"Unit"; }
  std::unique_ptr<iol::Link_t> GetLink(const thr::CancelRequested_t&) const override { return nullptr; }
  uint32_t UnitId() const override { return 1; }
};

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(GpsInit, ADebugLogGetsEachStepsLinesInOrderAndNoLogChangesNothing) {
  // A legacy product (which gains the AVD information) with a protocol list naming nothing.
  const ioa::Protocols_t protocols{{'P', 0}, {'L', 1}};
  const ioa::ProductData_t product(251, 300, {L"Legacy unit"});
  const std::wstring name = base::string::FromUtf8("gdx-init-" + std::to_string(getpid()));
  fs::create_directories(base::string::ToUtf8(win::DebugFileDirectory()));
  const std::string path = base::string::ToUtf8(win::DebugFilePath(L"", name));
  fs::remove(path);

  SetUpUnit_t logged;
  {
    win::DebugServer_t log(name, true);
    logged.Init(protocols, product, gdx::GetAllCapabilitiesFinders(), &log);
  }
  const std::string text = ReadFile(base::string::FromUtf8(path));
  fs::remove(path);
  const std::vector<std::string> lines = {
      "\ngdx::Gps_t: Inside Init start Find Capabilities",
      "\ngdx::Gps_t: Inside Init done Find Capabilities",
      "\ngdx::Gps_t: Inside Init start Legacy Avd Products",
      "\ngdx::Gps_t: Inside Init done Legacy Avd Products Start bio::Screens test",
      "\ngdx::Gps_t: done Init",
  };
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line.substr(1) << " after byte " << at << " of\n" << text;
    at = found + line.size();
  }
  std::size_t count = 0;
  for (std::size_t p = text.find("gdx::Gps_t:"); p != std::string::npos; p = text.find("gdx::Gps_t:", p + 1)) ++count;
  EXPECT_EQ(count, lines.size()) << text;
  EXPECT_TRUE(logged.Capabilities().count(gdx::Capability_t::AvdInformation) == 1);
  EXPECT_TRUE(logged.Capabilities().count(gdx::Capability_t::SendUpdates) == 1);

  SetUpUnit_t quiet;
  quiet.Init(protocols, product, gdx::GetAllCapabilitiesFinders());
  EXPECT_EQ(quiet.Capabilities(), logged.Capabilities());
}

}  // namespace gdx_gps_init_test
