// The desktop's list of default applications as the gauge designer reads and rewrites it:
// the bytes as the user's "mimeapps.list", the defaults of the gauge and template types
// read, then the designer made the default of both. The rewrite succeeds and afterwards
// both types name the designer first, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DW_MimeApps.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  static const bool environment = [&scratch] {
    // Only the scratch folder's lists are read.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
      ::setenv(name, (scratch / "xdg").string().c_str(), 1);
    }
    return true;
  }();
  (void)environment;
  scratch.Clear();
  std::filesystem::create_directories(scratch / "xdg");
  tlx::fuzz::WriteFile(scratch / "xdg" / "mimeapps.list", data, size);
  (void)app::DefaultApplicationForType(app::cGaugeMimeType);
  (void)app::DefaultApplicationForType(app::cTemplateMimeType);
  std::string error;
  if (size > 4 * 1024 * 1024) return 0;  // too large to read: never written over
  tlx::fuzz::Check(app::SetDefaultApplicationForTypes({app::cGaugeMimeType, app::cTemplateMimeType},
                                                      app::cDialwrightDesktopId, &error),
                   "the list is rewritten");
  tlx::fuzz::Check(app::DefaultApplicationForType(app::cGaugeMimeType) == app::cDialwrightDesktopId &&
                       app::DefaultApplicationForType(app::cTemplateMimeType) == app::cDialwrightDesktopId,
                   "both types name the designer first");
  return 0;
}
