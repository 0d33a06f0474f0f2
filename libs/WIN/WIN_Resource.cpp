#include "WIN_Resource.h"

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "FND_Bundle.h"
#include "FND_RegularFile.h"
#include "GLO_Blackbox.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

std::string Extension(std::string const& name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return name.substr(dot + 1);
}

// Reads the regular file at path (a named pipe or a device is refused without blocking);
// returns 0 or the system error.
int ReadWholeFile(std::string const& path, std::string& bytes) {
  return fnd::ReadRegularFile(path, bytes) ? 0 : errno;
}

// The regular file of that name below <resources>/schemas, searched in name order so that
// the result never depends on the order of the directory entries; links are not followed.
std::optional<std::string> FindSchemaFile(std::string const& resources, std::string const& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
  std::error_code error;
  std::vector<std::string> matches;
  for (std::filesystem::recursive_directory_iterator it(resources + "/schemas", error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) && !it->is_symlink(error) && it->path().filename() == name) {
      matches.push_back(it->path().string());
    }
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

}  // namespace

std::string LoadCustomResource(std::wstring const& wideName) {
  std::string name = base::string::ToUtf8(wideName);
  const std::string extension = Extension(name);
  if (extension == "xsd" || extension == "xsl") {
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
  }

  // The resource is looked up in the main bundle (there is one bundle per program
  // here), first in the resource folder, then in the preferred localisations.
  fnd::Bundle_t const& bundle = fnd::Bundle_t::Main();
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = file.rfind('.');
  const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string type = dot == std::string::npos ? std::string() : file.substr(dot + 1);
  // Names that would leave the resource folder find nothing; only a found file is read.
  std::optional<std::string> found = bundle.PathForResource(base, type, folder);
  // Schemas and style sheets are kept in folders of their own below "schemas" (one per
  // schema); they are found there by file name.
  if (!found && (extension == "xsd" || extension == "xsl")) found = FindSchemaFile(bundle.ResourcePath(), name);
  const std::string path = found.value_or(bundle.ResourcePath() + "/" + name);

  std::string bytes;
  const int error = found ? ReadWholeFile(path, bytes) : ENOENT;
  if (error != 0) {
    std::ostringstream text;
    text << "**** Error opening resource " << path << ": " << std::strerror(error) << "\n";
    std::string line = text.str();
    line.pop_back();  // the console log ends the line itself
    base::system::Log(0, line);
    glo::Blackbox().Add(text.str());
    BASE_THROW(fil::FileNotFound_t, base::string::FromUtf8(path));
  }

  std::wstring decoded;
  if (!base::string::TryFromUtf8(bytes, decoded)) return std::string();
  return bytes;
}

}  // namespace win
