#include "AFX_LoginItems.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "FND_AtomicFile.h"

namespace afx_login_items {

namespace fs = std::filesystem;

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart; empty without a usable home.
fs::path AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return fs::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / ".config" / "autostart";
  return {};
}

// The path of a file URL, percent escapes decoded; nothing for anything else.
std::optional<std::string> PathOfFileUrl(const std::string& url) {
  static const std::string kScheme = "file://";
  if (url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
  std::string path;
  for (size_t i = kScheme.size(); i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
      path.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(url[i]);
    }
  }
  if (path.empty() || path[0] != '/') return std::nullopt;
  return path;
}

// A path can stand in an entry's command when it holds no control character (a line break
// would start a key of its own).
bool PathFitsAnEntry(const std::string& path) {
  return std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The command of an entry: the path quoted as the desktop-entry rules ask (inside double
// quotes, backslash before '"', '`', '$' and '\'), and each backslash of that doubled
// because the value is itself an escaped string.
std::string ExecValue(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value.push_back('\\');
    value.push_back(c);
  }
  return value;
}

// The program of an entry's command: the first word, with the escapes above undone.
std::optional<std::string> ProgramOfExec(const std::string& exec) {
  std::string unescaped;  // the string-level escapes
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size()) {
      const char next = exec[++i];
      unescaped.push_back(next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next);
    } else {
      unescaped.push_back(exec[i]);
    }
  }
  std::string program;
  size_t i = 0;
  while (i < unescaped.size() && unescaped[i] == ' ') ++i;
  if (i < unescaped.size() && unescaped[i] == '"') {
    for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
      if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
      program.push_back(unescaped[i]);
    }
  } else {
    for (; i < unescaped.size() && unescaped[i] != ' '; ++i) program.push_back(unescaped[i]);
  }
  if (program.empty()) return std::nullopt;
  return program;
}

struct Entry_t {
  fs::path file;
  LoginItem_t item;
};

// The entries that are login items, in file-name order.
bool ReadEntries(std::vector<Entry_t>& entries) {
  const fs::path folder = AutostartFolder();
  if (folder.empty()) return false;
  std::error_code error;
  if (!fs::exists(folder, error)) return !error;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".desktop" && it->is_regular_file(error)) files.push_back(it->path());
  }
  if (error) return false;
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::string line, exec;
    bool inEntry = false, deleted = false, hidden = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        inEntry = line == "[Desktop Entry]";
        continue;
      }
      if (!inEntry) continue;
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      while (!value.empty() && value.front() == ' ') value.erase(value.begin());
      if (key == "Exec") exec = value;
      if (key == "Hidden") deleted = value == "true";
      if (key == "X-Talvex-OpenHidden") hidden = value == "true";
    }
    const auto program = ProgramOfExec(exec);
    if (deleted || !program || (*program)[0] != '/') continue;
    entries.push_back({file, LoginItem_t{LoginItemFileUrl(*program), hidden}});
  }
  return true;
}

}  // namespace afx_login_items

std::string LoginItemFileUrl(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url;
}

int LIAECopyLoginItems(std::vector<LoginItem_t>* items) {
  if (!items || !items->empty()) return kLoginItemsParamErr;
  std::vector<afx_login_items::Entry_t> entries;
  if (!afx_login_items::ReadEntries(entries)) return kLoginItemsIoErr;
  for (auto& entry : entries) items->push_back(std::move(entry.item));
  return kLoginItemsNoErr;
}

int LIAEAddURLAtEnd(const std::string& fileUrl, bool hidden) {
  namespace fs = std::filesystem;
  const auto path = afx_login_items::PathOfFileUrl(fileUrl);
  if (!path || !afx_login_items::PathFitsAnEntry(*path)) return kLoginItemsParamErr;
  std::error_code error;
  if (!fs::exists(*path, error)) return kLoginItemsFileNotFound;
  const fs::path folder = afx_login_items::AutostartFolder();
  if (folder.empty()) return kLoginItemsIoErr;
  fs::create_directories(folder, error);
  if (error) return kLoginItemsIoErr;
  // "<program>.desktop", or the first free "<program>-N.desktop" when the program (or
  // another of that name) is in the list already.
  const std::string name = fs::path(*path).filename().string();
  fs::path file = folder / (name + ".desktop");
  for (int n = 2; fs::exists(file, error) || fs::is_symlink(file, error); ++n) {
    file = folder / (name + "-" + std::to_string(n) + ".desktop");
  }
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Exec=" << afx_login_items::ExecValue(*path) << "\n"
        << "X-Talvex-OpenHidden=" << (hidden ? "true" : "false") << "\n";
  return fnd::WriteFileAtomically(file.string(), entry.str()) ? kLoginItemsNoErr : kLoginItemsIoErr;
}

int LIAERemove(long itemIndex) {
  std::vector<afx_login_items::Entry_t> entries;
  if (!afx_login_items::ReadEntries(entries)) return kLoginItemsIoErr;
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= entries.size()) return kLoginItemsParamErr;
  std::error_code error;
  std::filesystem::remove(entries[static_cast<size_t>(itemIndex)].file, error);
  return error ? kLoginItemsIoErr : kLoginItemsNoErr;
}

namespace afx_login_items {

std::string RunningProgram() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

// The position of the first login item that opens the program, or -1.
long IndexOf(const std::string& programPath) {
  std::vector<LoginItem_t> items;
  if (LIAECopyLoginItems(&items) != kLoginItemsNoErr || items.empty()) return -1;
  const std::string url = LoginItemFileUrl(programPath);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].url == url) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace afx_login_items

bool AFX_LoginItems::addApplication(const std::string& programPath) {
  return LIAEAddURLAtEnd(LoginItemFileUrl(programPath), false) == kLoginItemsNoErr;
}

bool AFX_LoginItems::removeApplication(const std::string& programPath) {
  const long index = afx_login_items::IndexOf(programPath);
  return index >= 0 && LIAERemove(index) == kLoginItemsNoErr;
}

bool AFX_LoginItems::isOpenAtLogin(const std::string& programPath) {
  return afx_login_items::IndexOf(programPath) >= 0;
}

bool AFX_LoginItems::addApplication() { return addApplication(afx_login_items::RunningProgram()); }
bool AFX_LoginItems::removeApplication() { return removeApplication(afx_login_items::RunningProgram()); }
bool AFX_LoginItems::isOpenAtLogin() { return isOpenAtLogin(afx_login_items::RunningProgram()); }
