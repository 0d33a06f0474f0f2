/*
 * Copies files and folders through the base file layer and answers questions about paths. The copy
 * functions and the two path cleaners mostly forward. The logic of its own lies in the folder
 * test, which compares text first and resolved components second, and in the search for a free
 * name, which probes the disk round by round. Nothing is kept between calls.
 */
#include "WIN_FileCopy.h"

#include <stdexcept>
#include <vector>

#include "BASE_File.h"
#include "BASE_FileManager.h"
#include "BASE_Path.h"
#include "BASE_System.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"

namespace win {
namespace {

namespace bfp = base::file::platform;

// The components of a normalised path with "." dropped and ".." taking back the one
// before it; false when ".." climbs above the start.
bool ResolvedComponents(const std::wstring& path, std::vector<std::wstring>& components) {
  components.clear();
  const std::wstring normal = base::file::NormalizePath(path);
  size_t start = 0;
  // The bound is inclusive so that the walk ends one past the text: for a/b the parts start at 0
  // and 2, and start then becomes 4, beyond the size of 3.
  while (start <= normal.size()) {
    size_t end = normal.find(L'/', start);
    if (end == std::wstring::npos) end = normal.size();
    const std::wstring part = normal.substr(start, end - start);
    if (part == L"..") {
      if (components.empty()) return false;
      components.pop_back();
    } else if (!part.empty() && part != L".") {
      components.push_back(part);
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

bool CopyFile(const std::wstring& source, const std::wstring& destination) {
  // The copy with a safety backup of the old destination.
  return base::file::Copy(source, destination);
}

bool CopyFileDontOverwrite(const std::wstring& source, const std::wstring& destination) {
  bfp::ItemInfo_t info;
  // Links are not followed here, so a link whose target is gone still counts as an existing
  // destination.
  if (bfp::Stat(bfp::SystemPath(destination), false, info)) return false;
  return CopyFile(source, destination);
}

bool CopyDir(const std::wstring& source, const std::wstring& destination) {
  std::string error;
  if (bfp::CopyItem(bfp::SystemPath(source), bfp::SystemPath(destination), &error)) return true;
  base::system::Log(0, "Error in win::CopyDir(): %s", error.c_str());
  return false;
}

std::wstring BackslashFreePath(const std::wstring& path) { return base::file::BackslashFreePath(path); }

std::wstring NormalizePath(const std::wstring& path) { return base::file::NormalizePath(path); }

bool IsAbsolutePath(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash != std::wstring::npos && path[0] == L'/';
}

bool IsPathWithinFolder(const std::wstring& path, const std::wstring& folder) {
  const std::wstring normalPath = NormalizePath(path);
  // The added slash keeps /a/bc from passing as an entry of /a/b.
  const std::wstring normalFolder = NormalizePath(folder + L"/");
  if (normalPath.compare(0, normalFolder.size(), normalFolder) != 0) return false;
  // The text test alone would let "folder/../elsewhere" through: compare the resolved
  // components as well.
  std::vector<std::wstring> inPath, inFolder;
  if (!ResolvedComponents(normalPath, inPath) || !ResolvedComponents(normalFolder, inFolder)) return false;
  // Equal length can at best mean the folder itself. For /a/b/../c in /a/b the lists are {a, c}
  // and {a, b}, so the answer is false.
  if (inPath.size() <= inFolder.size()) return false;
  for (size_t i = 0; i < inFolder.size(); ++i) {
    if (inPath[i] != inFolder[i]) return false;
  }
  return true;
}

std::wstring UniqueFileName(const std::wstring& fileName, const std::wstring& pathInFolder,
                            const glo::Optional_t<unsigned int>& byteLimit) {
  const base::file::Path_t parts(fileName);
  std::wstring base = parts.BaseName();
  const std::wstring extension = parts.Extension();
  const size_t slash = pathInFolder.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : pathInFolder.substr(0, slash + 1);

  if (byteLimit.IsKnown()) {
    const size_t limit = byteLimit.Value();
    // Clamped to 0 because the unsigned difference would wrap for an extension longer than the
    // limit.
    const size_t room = limit > extension.size() ? limit - extension.size() : 0;
    if (glo::SizeInBytes(base + extension, Utf8Encoding()) > room) {
      base = glo::TrimToByteLength(base, Utf8Encoding(), room);
    }
  }
  // Each round writes over the name left by the round before, so the character count stays fixed
  // and the byte length cannot grow, as a digit takes one byte in UTF-8. Base name a tries 1 to 9
  // and throws at 10.
  for (unsigned long n = 1; FileExists(folder + base + extension); ++n) {
    const std::wstring digits = std::to_wstring(n);
    if (digits.size() > base.size()) throw std::out_of_range("UniqueFileName: base name too short");
    base.replace(base.size() - digits.size(), digits.size(), digits);
  }
  return base + extension;
}

int UsbDeviceSpeed(const std::wstring&) { return 3; }

}  // namespace win
