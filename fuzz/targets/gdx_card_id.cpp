// Bytes taken as a memory card's id file "Id.txt", read through a transfer over a scratch
// volume: an empty id, or one without zero characters that writes back to a file reading
// the same id.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BASE_String.h"
#include "GDX_DeviceXfer.h"
#include "TLX_FuzzSupport.h"
#include "impl/GDX_FileXferUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::filesystem::path root = scratch / "CARD";
  std::filesystem::create_directories(root);
  tlx::fuzz::WriteFile((root / "Id.txt").string(), data, size);
  const gdx::DeviceXfer_t xfer(base::string::WStringWithNSString(root.string()) + L"/", L"Card");
  const std::wstring id = gdx::utilities::ReadCardIdFile(xfer, L"Id.txt");
  tlx::fuzz::Check(id.find(L'\0') == std::wstring::npos, "no zero character in an id");
  if (!id.empty()) {
    gdx::utilities::SendCardIdFile(xfer, id, L"Copy.txt");
    tlx::fuzz::Check(gdx::utilities::ReadCardIdFile(xfer, L"Copy.txt") == id, "an id writes back to the same id");
  }
  scratch.Clear();
  return 0;
}
