// An application's desktop entry as the designer's choosers of outside editors read it:
// the bytes as a ".desktop" file, its "[Desktop Entry]" group read, and its command line
// made into an argument list with a file in place of the field code. An entry always has a
// command; an argument list starts with a program that is no field code and passes the
// file on, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AK_DesktopEntry.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  const std::string path = (scratch / "editor.desktop").string();
  tlx::fuzz::WriteFile(scratch / "editor.desktop", data, size);
  const auto entry = ak::ReadDesktopEntry(path);
  // The command line of the text as well, so that its quoting and codes are tried directly.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = "/tmp/a b/G\xc3\xa4uge.cwg";
  for (const std::string& exec : {entry ? entry->exec : std::string(), text}) {
    if (exec.empty()) continue;
    const auto arguments = ak::ExecArguments(exec, file);
    if (!arguments) continue;
    tlx::fuzz::Check(!arguments->empty() && !arguments->front().empty(), "a program comes first");
    bool passed = false;
    for (const std::string& argument : *arguments) passed = passed || argument.find(file) != std::string::npos;
    tlx::fuzz::Check(passed, "the file is passed on");
  }
  if (entry) tlx::fuzz::Check(!entry->exec.empty(), "an entry has a command");
  return 0;
}
