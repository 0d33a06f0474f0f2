// The signed manifest beside an update package, as the update check reads it after its
// signature verified: refused or read, never a crash. The format has one spelling for each
// manifest, so a manifest read and written out again is the input byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BASE_Utf.h"
#include "TLX_FuzzSupport.h"
#include "UPD_PackageManifest.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string text(reinterpret_cast<char const*>(data), size);
  const std::optional<upd::PackageManifest_t> manifest = upd::ParsePackageManifest(text);
  if (!manifest) return 0;
  tlx::fuzz::Check(size <= upd::kMaxManifestBytes, "read beyond the size limit");
  const base::system::Version_t& v = manifest->version;
  const std::string written = "name=" + manifest->name + "\nsize=" + std::to_string(manifest->size) +
                              "\nsha256=" + manifest->sha256 + "\nversion=" + std::to_string(v.Major()) + "." +
                              std::to_string(v.Minor()) + "." + std::to_string(v.Build()) + "." +
                              std::to_string(v.Revision()) + "\nbuildtype=" +
                              base::string::ToUtf8(manifest->buildType) + "\n";
  tlx::fuzz::Check(written == text, "a manifest with two spellings");
  return 0;
}
