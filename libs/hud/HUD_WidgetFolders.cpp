/*
 * Works out the gauge and template folders and turns a stored gauge name into a file and then a
 * gauge. Each folder function keeps its path in a static KeptFolder_t, and the default search
 * lists are built from those paths. FilePathFromWidgetFilename walks such a list, and
 * WidgetFromFilePath takes its result; the classic gauge's name passes through both without
 * touching the disk, and an empty path becomes a null gauge.
 */
#include "HUD_WidgetFolders.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <sstream>

#include "BASE_File.h"
#include "BASE_FsPath.h"
#include "BASE_Path.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "HUD_ClassicWidget.h"
#include "HUD_Widget.h"

namespace hud {

namespace hud_widgetfolders {

constexpr unsigned int cMaxFolderDepth = 50;

// A folder kept for the run; an empty result is computed again on the next call.
class KeptFolder_t {
 public:
  explicit KeptFolder_t(std::function<std::wstring()> compute) : mCompute(std::move(compute)) {}
  const std::wstring& Get() {
    std::lock_guard<std::mutex> guard(mLock);
    // Runs under the lock, so the compute function must not call Get on the same object. Once
    // filled, the value is not changed again, which lets callers hold on to the reference.
    if (mValue.empty()) mValue = base::file::NormalizePath(mCompute());
    return mValue;
  }

 private:
  std::mutex mLock;
  std::function<std::wstring()> mCompute;
  std::wstring mValue;
};

std::wstring Resources(const std::wstring& relative) {
  return base::system::AppNeutralResourcesPath() + L"/" + relative;
}

std::wstring AppData(const std::wstring& relative) { return base::system::AppDataPath() + L"/" + relative; }

// A name with a folder matches when the path contains its first component and the name contains
// the file's name: "Speed/dial.cwg" finds /w/Speed/dial.cwg, or the same folder deeper down. A
// plain name has no prefix and needs an exact match.
bool Matches(const std::wstring& file, const std::wstring& name, const std::wstring& prefix) {
  const std::wstring fileName = base::file::Path_t(file).BaseExtension();
  if (fileName == name) return true;
  return !prefix.empty() && file.find(prefix) != std::wstring::npos && name.find(fileName) != std::wstring::npos;
}

}  // namespace hud_widgetfolders

const std::wstring& AppWidgetsPath() {
  static hud_widgetfolders::KeptFolder_t kept([] { return hud_widgetfolders::Resources(cAppWidgetsRelativePath); });
  return kept.Get();
}

const std::wstring& CustomWidgetsPath() {
  static hud_widgetfolders::KeptFolder_t kept([] { return hud_widgetfolders::AppData(cCustomWidgetsRelativePath); });
  return kept.Get();
}

const std::wstring& DownloadedWidgetsPath() {
  static hud_widgetfolders::KeptFolder_t kept(
      [] { return hud_widgetfolders::AppData(cDownloadedWidgetsRelativePath); });
  return kept.Get();
}

const std::wstring& AppTemplatesPath() {
  static hud_widgetfolders::KeptFolder_t kept([] { return hud_widgetfolders::Resources(cAppTemplatesRelativePath); });
  return kept.Get();
}

const std::wstring& CustomTemplatesPath() {
  static hud_widgetfolders::KeptFolder_t kept(
      [] { return hud_widgetfolders::AppData(cCustomTemplatesRelativePath); });
  return kept.Get();
}

const std::wstring& DownloadedTemplatesPath() {
  static hud_widgetfolders::KeptFolder_t kept(
      [] { return hud_widgetfolders::AppData(cDownloadedTemplatesRelativePath); });
  return kept.Get();
}

const SearchPaths_t& DefaultWidgetSearchPaths() {
  static const SearchPaths_t paths{AppWidgetsPath(), CustomWidgetsPath(), DownloadedWidgetsPath()};
  return paths;
}

const SearchPaths_t& DefaultTemplateSearchPaths() {
  // FindAndMakeWidgetDock takes the first hit in this order, so there a built-in template comes
  // before a user's one of the same name.
  static const SearchPaths_t paths{AppTemplatesPath(), CustomTemplatesPath(), DownloadedTemplatesPath()};
  return paths;
}

// Compares whole components, so "a/../b" is refused and "a..b/c" passes. Only "/" separates them,
// so callers normalise the name first.
bool IsContainedName(const std::wstring& name) {
  if (name.empty() || name.front() == L'/') return false;
  std::wstring::size_type start = 0;
  while (start <= name.size()) {
    std::wstring::size_type end = name.find(L'/', start);
    if (end == std::wstring::npos) end = name.size();
    if (name.compare(start, end - start, L"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Compares the paths as text first, then checks each step on disk: for /w and /w/a/b.cwg it looks
// at /w/a and /w/a/b.cwg. The folder itself may be a link.
bool IsReachedWithoutLinks(const std::wstring& folder, const std::wstring& path) {
  namespace fs = std::filesystem;
  const fs::path top = base::file::FsPath(folder).lexically_normal();
  const fs::path file = base::file::FsPath(path).lexically_normal();
  fs::path relative = file.lexically_relative(top);
  // Empty when the two paths have no common base; a leading ".." means the file lies outside the
  // folder.
  if (relative.empty() || *relative.begin() == "..") return false;
  fs::path walked = top;
  for (const fs::path& part : relative) {
    if (part.empty() || part == ".") continue;
    walked /= part;
    std::error_code error;
    // symlink_status looks at the link itself rather than its target. A component whose status
    // cannot be read does not count as a link.
    if (fs::is_symlink(fs::symlink_status(walked, error))) return false;
  }
  return true;
}

std::wstring FilePathFromWidgetFilename(const std::wstring& storedName, const SearchPaths_t& folders) {
  const std::wstring name = base::file::NormalizePath(storedName);
  // Comes before the search because this name stands for no file.
  if (name == cClassicWidgetFilePath) return cClassicWidgetFilePath;
  if (name.empty() || !IsContainedName(name)) return std::wstring();
  const std::wstring::size_type slash = name.find(L'/');
  const std::wstring prefix = slash == std::wstring::npos ? std::wstring() : name.substr(0, slash);
  const std::wstring extension = base::file::Path_t(name).Extension();
  std::wstring result;
  for (const std::wstring& folder : folders) {
    if (folder.empty()) continue;
    for (const std::wstring& file :
         base::file::RecursiveFindFile(folder, extension, hud_widgetfolders::cMaxFolderDepth, {})) {
      if (hud_widgetfolders::Matches(file, name, prefix) && IsReachedWithoutLinks(folder, file)) {
        // The break leaves only the inner loop: the first match within a folder counts, and a
        // later folder can still replace it.
        result = file;
        break;
      }
    }
  }
  return result;
}

std::unique_ptr<Widget_t> WidgetFromFilePath(const std::wstring& path, std::wostream& errors) {
  if (path == cClassicWidgetFilePath) return std::make_unique<ClassicWidget_t>(errors);
  if (path.empty()) return nullptr;
  // Collected apart so that the heading with the path appears only when the gauge file had
  // problems.
  std::wstringstream own;
  std::unique_ptr<Widget_t> widget = MakeWidget(path, own);
  if (!own.str().empty()) errors << L"Errors found in " << path << L":\n" << own.str();
  return widget;
}

}  // namespace hud
