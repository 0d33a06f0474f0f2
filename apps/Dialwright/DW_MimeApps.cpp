#include "DW_MimeApps.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FND_AtomicFile.h"

namespace app {

namespace dw_mime_apps {

constexpr char cDefaultGroup[] = "[Default Applications]";
// A list larger than this is not read (a user's list holds a few kilobytes).
constexpr std::streamsize cMaxListBytes = 4 * 1024 * 1024;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value == '/' ? value : std::string();
}

std::string Home() { return Env("HOME"); }

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, separator))
    if (!item.empty()) out.push_back(item);
  return out;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The list's bytes, read in pieces so that a small list costs a small read; none when it
// cannot be opened or holds more than the limit.
std::optional<std::string> ReadList(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char piece[16384];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    bytes.append(piece, static_cast<size_t>(in.gcount()));
    if (bytes.size() > static_cast<size_t>(cMaxListBytes)) return std::nullopt;
  }
  return bytes;
}

// The first entry for the type in the default group of the list.
std::optional<std::string> DefaultInList(const std::string& text, const std::string& mimeType) {
  bool inGroup = false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == cDefaultGroup;
      continue;
    }
    if (!inGroup) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos || Trim(line.substr(0, equals)) != mimeType) continue;
    const auto entries = SplitList(Trim(line.substr(equals + 1)), ';');
    if (!entries.empty()) return entries.front();
  }
  return std::nullopt;
}

std::vector<std::string> ListPaths() {
  std::vector<std::string> paths{UserMimeAppsListPath()};
  std::string configDirs = std::getenv("XDG_CONFIG_DIRS") ? std::getenv("XDG_CONFIG_DIRS") : "";
  if (configDirs.empty()) configDirs = "/etc/xdg";
  for (const auto& folder : SplitList(configDirs, ':'))
    if (folder[0] == '/') paths.push_back(folder + "/mimeapps.list");
  std::string dataHome = Env("XDG_DATA_HOME");
  if (dataHome.empty() && !Home().empty()) dataHome = Home() + "/.local/share";
  if (!dataHome.empty()) paths.push_back(dataHome + "/applications/mimeapps.list");
  std::string dataDirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  for (const auto& folder : SplitList(dataDirs, ':'))
    if (folder[0] == '/') paths.push_back(folder + "/applications/mimeapps.list");
  return paths;
}

}  // namespace dw_mime_apps

std::string UserMimeAppsListPath() {
  std::string config = dw_mime_apps::Env("XDG_CONFIG_HOME");
  if (config.empty()) config = dw_mime_apps::Home() + "/.config";
  return config + "/mimeapps.list";
}

std::optional<std::string> DefaultApplicationForType(const std::string& mimeType) {
  for (const auto& path : dw_mime_apps::ListPaths()) {
    if (const auto text = dw_mime_apps::ReadList(path)) {
      if (auto found = dw_mime_apps::DefaultInList(*text, mimeType)) return found;
    }
  }
  return std::nullopt;
}

bool SetDefaultApplicationForTypes(const std::vector<std::string>& mimeTypes, const std::string& desktopId,
                                   std::string* error) {
  const std::string path = UserMimeAppsListPath();
  std::string text;
  std::error_code missing;
  if (std::filesystem::exists(path, missing)) {
    // A list that cannot be read whole is never written over.
    const auto read = dw_mime_apps::ReadList(path);
    if (!read) {
      if (error) *error = "The list of default applications \"" + path + "\" cannot be read.";
      return false;
    }
    text = *read;
  }
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
  }
  // Each type gets one line, in the first default group (added at the end when there is
  // none), with the desktop entry first; the entries the type had in any default group
  // follow it, and its other lines go, so that no earlier line overrides the new one.
  auto isGroup = [](const std::string& line) { return dw_mime_apps::Trim(line) == dw_mime_apps::cDefaultGroup; };
  if (std::find_if(lines.begin(), lines.end(), isGroup) == lines.end()) {
    if (!lines.empty() && !dw_mime_apps::Trim(lines.back()).empty()) lines.emplace_back();
    lines.emplace_back(dw_mime_apps::cDefaultGroup);
  }
  for (const auto& type : mimeTypes) {
    std::vector<std::string> entries{desktopId};
    bool inGroup = false;
    for (size_t i = 0; i < lines.size();) {
      const std::string line = dw_mime_apps::Trim(lines[i]);
      if (!line.empty() && line[0] == '[') inGroup = line == dw_mime_apps::cDefaultGroup;
      const auto equals = line.find('=');
      if (inGroup && !line.empty() && line[0] != '#' && line[0] != '[' && equals != std::string::npos &&
          dw_mime_apps::Trim(line.substr(0, equals)) == type) {
        for (const auto& other : dw_mime_apps::SplitList(dw_mime_apps::Trim(line.substr(equals + 1)), ';'))
          if (std::find(entries.begin(), entries.end(), other) == entries.end()) entries.push_back(other);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
    }
    const size_t group = static_cast<size_t>(std::find_if(lines.begin(), lines.end(), isGroup) - lines.begin());
    size_t at = group + 1;
    while (at < lines.size() && dw_mime_apps::Trim(lines[at]).rfind('[', 0) != 0) ++at;
    // After the group's last entry, before any blank lines that end it.
    while (at > group + 1 && dw_mime_apps::Trim(lines[at - 1]).empty()) --at;
    std::string joined = type + "=";
    for (const auto& entry : entries) joined += entry + ";";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), joined);
  }
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    std::error_code ignored;
    std::filesystem::create_directories(path.substr(0, slash), ignored);
  }
  return fnd::WriteFileAtomically(path, out, error);
}

bool InstallDesktopEntry(const std::string& entryText, const std::string& desktopId, const std::string& executable,
                         std::string* error) {
  std::string dataHome = dw_mime_apps::Env("XDG_DATA_HOME");
  if (dataHome.empty()) dataHome = dw_mime_apps::Home() + "/.local/share";
  const std::string folder = dataHome + "/applications";
  // A quoted argument: the reserved characters take a backslash.
  std::string quoted = "\"";
  for (char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "\"";
  std::string out;
  std::istringstream in(entryText);
  std::string line;
  while (std::getline(in, line)) {
    // A "%" in the path is doubled: the field codes are the desktop's.
    if (line.rfind("Exec=", 0) == 0) {
      std::string escaped;
      for (char c : quoted) escaped += c == '%' ? std::string("%%") : std::string(1, c);
      line = "Exec=" + escaped + " %f";
    }
    out += line + "\n";
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return fnd::WriteFileAtomically(folder + "/" + desktopId, out, error);
}

}  // namespace app
