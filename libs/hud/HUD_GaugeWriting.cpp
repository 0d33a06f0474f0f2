#include "HUD_GaugeWriting.h"

#include <json/value.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "BASE_File.h"
#include "BASE_FsPath.h"
#include "BASE_Path.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "FND_RegularFile.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_WidgetFolders.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace oly {

namespace hud_gaugewriting {

// Two spellings of one file ("/g//a.png", "/g/a.png") are the same picture: copying a
// file onto itself would lose it.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  if (a == b || base::file::NormalizePath(a) == base::file::NormalizePath(b)) return true;
  std::error_code error;
  return std::filesystem::equivalent(base::file::FsPath(a), base::file::FsPath(b), error);
}

// Copies one picture of the gauge beside the written file; false when a copy was due and
// did not happen.
bool CopyPicture(hud::ImageComponent_t& image, const std::wstring& folder) {
  const std::wstring& name = image.ImagePath();
  if (name.empty()) return true;
  const std::wstring source = image.BaseFolder() + name;
  const std::wstring target = folder + name;
  if (SamePath(source, target)) return true;
  // A name that climbs out, or a link on either side, could read or overwrite a file
  // outside the two folders.
  if (!hud::IsContainedName(base::file::BackslashFreePath(name))) return false;
  if (!base::file::Exists(source)) return true;
  if (!image.IsPictureInsideFolder() || !hud::IsReachedWithoutLinks(folder, target)) return false;
  base::file::EnsureValidPath(target);
  if (!base::file::Copy(source, target)) return false;
  image.BaseImagePath(folder);
  return true;
}

// The gauge holds its thumbnail by absolute path, which a reader would resolve against the
// new folder: the thumbnail is copied beside the written file and named relative to it.
// False when a copy was due and did not happen.
bool CopyThumbnail(const std::wstring& thumbnail, const std::wstring& folder, Json::Value& json) {
  if (thumbnail.empty() || !base::file::Exists(thumbnail)) return true;
  const std::wstring name = base::file::Path_t(thumbnail).BaseExtension();
  const std::wstring target = folder + name;
  if (!SamePath(thumbnail, target)) {
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(base::file::FsPath(thumbnail), error)) ||
        !hud::IsReachedWithoutLinks(folder, target) || !base::file::Copy(thumbnail, target)) {
      return false;
    }
  }
  json["thumbnailPath"] = base::string::ToUtf8(name);
  return true;
}

// The path kept per application name for the run.
const std::wstring& KeptPath(std::map<std::wstring, std::wstring>& kept, std::mutex& lock,
                             const std::wstring& applicationName, const std::wstring& relative) {
  std::lock_guard<std::mutex> guard(lock);
  auto found = kept.find(applicationName);
  if (found == kept.end()) {
    const std::wstring path = base::file::NormalizePath(win::AppDataPath(applicationName) + L"/" + relative);
    found = kept.emplace(applicationName, path).first;
  }
  return found->second;
}

}  // namespace hud_gaugewriting

bool WriteWidget(hud::EditableWidget_t& gauge, const std::wstring& folder, const std::wstring& fileName) {
  const std::unique_ptr<Json::Value> json = gauge.JsonRepresentation();
  if (!json) return false;
  std::wstring directory = folder;
  if (!directory.empty() && directory.back() != L'/' && directory.back() != L'\\') directory += L'/';
  // The file layer takes "\\" for a separator as well; the JSON file and the pictures
  // must land in the same folder.
  directory = base::file::BackslashFreePath(directory);
  const std::wstring path = directory + fileName;
  base::file::EnsureValidPath(path);
  // The pictures go first and the gauge file last, so that a picture that cannot be copied
  // (a full disk) leaves the previous gauge file as it was rather than a new one naming
  // pictures that are not there.
  bool result = hud_gaugewriting::CopyThumbnail(gauge.ThumbnailPath(), directory, *json);
  // Every picture is visited; one that was due and not copied makes the whole write fail,
  // whatever the pictures after it do.
  gauge.Group().ExecuteOnAllComponents([&](hud::Component_t& component) {
    if (auto* image = dynamic_cast<hud::ImageComponent_t*>(&component)) {
      result = hud_gaugewriting::CopyPicture(*image, directory) && result;
    }
    return true;
  });
  if (!result) return false;
  std::ostringstream text;
  Json::StyledStreamWriter writer("\t");
  writer.write(text, *json);
  return !text.fail() && fnd::WriteFileAtomically(base::string::ToUtf8(path), text.str());
}

std::wstring CloneGauge(const std::wstring& gaugeFile, const std::wstring& destination, const std::wstring& name) {
  const std::unique_ptr<hud::EditableWidget_t> gauge = hud::MakeEditableWidget(gaugeFile);
  // The name becomes one folder in the destination, never a path of several.
  std::wstring folderName = name;
  for (wchar_t& c : folderName) {
    if (c == L'/' || c == L'\\') c = L'_';
  }
  folderName += L"-" + base::string::FromUtf8(base::system::CreateStringGUID());
  const std::wstring folderPath = base::file::NormalizePath(destination + L"/" + folderName);
  std::wstring fileName = name;
  if (base::file::Path_t(name).Extension() != L".cwg") fileName += L".cwg";
  fileName = win::RemoveInvalidFilenameCharacters(fileName, L'_');
  std::wstring result = folderPath + L"/" + fileName;
  if (WriteWidget(*gauge, folderPath, fileName)) {
    try {
      std::ofstream manifest(base::string::ToUtf8(folderPath + L"/" + cGaugeManifestFileName),
                             std::ios::binary | std::ios::app);
      manifest.exceptions(std::ios::badbit);
      if (manifest.is_open()) manifest << base::string::ToUtf8(folderName);
    } catch (...) {
      result.clear();
    }
  }
  return result;
}

bool IsGaugeFolderTalvexManaged(const std::wstring& path) {
  const std::wstring::size_type slash = path.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  std::string content;
  if (!fnd::ReadRegularFile(base::string::ToUtf8(folder + cGaugeManifestFileName), content) || content.empty())
    return false;
  std::wstring text;
  if (!base::string::TryFromUtf8(content, text)) return false;
  return !folder.empty() && text == base::file::Path_t(folder).LastPathComponent();
}

const std::wstring& AppSupportWidgetPath(const std::wstring& applicationName) {
  static std::map<std::wstring, std::wstring> kept;
  static std::mutex lock;
  return hud_gaugewriting::KeptPath(kept, lock, applicationName, hud::cCustomWidgetsRelativePath);
}

const std::wstring& AppSupportTemplatePath(const std::wstring& applicationName) {
  static std::map<std::wstring, std::wstring> kept;
  static std::mutex lock;
  return hud_gaugewriting::KeptPath(kept, lock, applicationName, hud::cCustomTemplatesRelativePath);
}

const std::wstring& DialwrightShortApplicationName() {
  static const std::wstring name = L"Dialwright";
  return name;
}

const std::wstring& DialwrightLongApplicationName() {
  static const std::wstring name = L"Talvex " + DialwrightShortApplicationName();
  return name;
}

}  // namespace oly
