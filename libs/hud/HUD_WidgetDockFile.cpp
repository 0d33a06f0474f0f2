/*
 * Reads a JSON template into a WidgetDock_t and writes one back. MakeWidgetDock sets up the gauge
 * search list and parses the file; the constructor then looks up each gauge entry and makes its
 * gauge. Entries that yield no gauge are parked in mUnresolved with their position, and Serialize
 * merges them back among the live gauges. Problems met while loading do not stop it: they are
 * reported or logged, and the rest of the template is still read.
 */
#include "HUD_WidgetDockFile.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <ostream>
#include <sstream>

#include "BASE_File.h"
#include "BASE_Path.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "HUD_DefaultColors.h"
#include "HUD_JsonValue.h"
#include "HUD_RelativePosition.h"
#include "HUD_WidgetDock.h"

namespace hud {

namespace hud_widgetdockfile {

// The constructor and Serialize share these names, so changing one cuts off the members already
// stored under the old name.
const std::string cWidgetsKey = "widgets";
const std::string cFilenameKey = "filename";
const std::string cValueTypeKey = "valueType";
const std::string cOriginKey = "origin";
const std::string cThumbnailPathKey = "thumbnailPath";
const std::string cNameKey = "name";
const std::string cCategoryKey = "category";
const std::string cBackgroundColorKey = "backgroundColor";
const std::string cAccentColorKey = "accentColor";
const std::string cAccent2ColorKey = "accent2Color";
const std::string cUnlistedKey = "unlisted";

constexpr unsigned int cMaxFolderDepth = 50;

const RelativePosition_t cDefaultOrigin{0, 0, RelativePosition_t::eLeft | RelativePosition_t::eTop};

std::wstring FolderOf(const std::wstring& path) {
  const base::file::Path_t parts(path);
  return parts.Prefix() + parts.Folder();
}

// The styled form: members sorted by key, one a line, indented.
std::string StyledText(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // JsonCpp marks StyledWriter as deprecated; push and pop keep the muted warning to this one use.
  Json::StyledWriter writer;
  return writer.write(value);
#pragma GCC diagnostic pop
}

// The value without members whose names hold a NUL character, at any depth: the styled
// writer cuts such names short, which would turn them into other keys when read back.
Json::Value WithoutUnwritableKeys(const Json::Value& value) {
  if (value.isArray()) {
    Json::Value result(Json::arrayValue);
    // Each element is appended, even one emptied by the filter, so array positions do not shift.
    for (const Json::Value& element : value) result.append(WithoutUnwritableKeys(element));
    return result;
  }
  // Scalars end the recursion here. The guard is needed because getMemberNames may not be called
  // on a string or number.
  if (!value.isObject()) return value;
  Json::Value result(Json::objectValue);
  for (const std::string& name : value.getMemberNames()) {
    if (name.find('\0') == std::string::npos) result[name] = WithoutUnwritableKeys(value[name]);
  }
  return result;
}

// The files of that extension below the folder, skipping those reached through a link.
std::list<std::wstring> FilesBelow(const std::wstring& folder, const std::wstring& fileName) {
  // The search filters by extension only, so callers still have to compare the file name.
  std::list<std::wstring> files =
      base::file::RecursiveFindFile(folder, base::file::Path_t(fileName).Extension(), cMaxFolderDepth, {});
  // remove_if keeps the order of the rest, which matters to callers that take the first match.
  files.remove_if([&folder](const std::wstring& file) { return !IsReachedWithoutLinks(folder, file); });
  return files;
}

}  // namespace hud_widgetdockfile

// One flat set, built on the first call, covers the template, its gauge entries and the nested
// colours and positions. A known key in an unusual place, such as "filename" at the top level, is
// therefore not reported.
const WidgetDock_t::Keys_t& WidgetDock_t::SupportedKeys() {
  static const Keys_t keys = [] {
    using namespace hud_widgetdockfile;
    Keys_t all{cWidgetsKey,   cFilenameKey,        cValueTypeKey,   cOriginKey,       cThumbnailPathKey, cNameKey,
               cCategoryKey, cBackgroundColorKey, cAccentColorKey, cAccent2ColorKey, cUnlistedKey};
    all.insert(SupportedGfxColorKeys().begin(), SupportedGfxColorKeys().end());
    all.insert(SupportedRelativePositionKeys().begin(), SupportedRelativePositionKeys().end());
    return all;
  }();
  return keys;
}

WidgetDock_t::WidgetDock_t(const Json::Value& json, const std::wstring& folder,
                           const SearchPaths_t& widgetSearchPaths, std::wostream& errors)
    : View_t(base::graphics::Rect_t(0, 0, 1920, 1080)) {
  using namespace hud_widgetdockfile;
  mUnlisted = BoolValue(cUnlistedKey, json, false, errors);

  // JsonCpp's find needs an object, hence the test before it. Unlike operator[] it gives null for
  // a missing key, which leaves the template without gauges.
  const Json::Value* widgets = json.isObject() ? json.find(cWidgetsKey.data(), cWidgetsKey.data() + cWidgetsKey.size())
                                              : nullptr;
  // An explicit null passes as an empty list: the loop below then runs zero times.
  if (widgets != nullptr && !widgets->isArray() && !widgets->isNull()) {
    errors << L"Invalid value for key 'widgets', expected an array.\n";
  } else if (widgets != nullptr) {
    // Counts the entries that are kept, live or parked, so a parked one remembers its place in the
    // list to be written. With A found, B missing and C found, B is parked with index 1 and C
    // takes 2. Entries without a file name are dropped and not counted.
    size_t index = 0;
    for (const Json::Value& element : *widgets) {
      // An entry that names a gauge but gives none is kept as read, so that saving the
      // template again does not lose it.
      const auto keep = [this, &element, &index] {
        mUnresolved.push_back({index, std::make_shared<const Json::Value>(WithoutUnwritableKeys(element))});
        ++index;
      };
      const std::wstring fileName = WStringValue(cFilenameKey, element, L"", errors);
      if (fileName.empty()) continue;
      // Only reports. The lookup below refuses the same name and returns an empty path, which
      // gives no gauge, so the entry ends up parked.
      if (!IsContainedName(base::file::NormalizePath(fileName))) {
        errors << L"Gauge file name leaves its folder: " << fileName << L"\n";
      }
      const std::wstring filePath = FilePathFromWidgetFilename(fileName, widgetSearchPaths);
      std::shared_ptr<Widget_t> widget(WidgetFromFilePath(filePath, errors));
      if (!widget) {
        keep();
        continue;
      }
      const std::wstring typeName = WStringValue(cValueTypeKey, element, L"", errors);
      ValueDataType_t type = ValueDataType_t::generic;
      // A missing type means generic, and Serialize omits the key for generic gauges, so such
      // entries read back the same.
      if (!typeName.empty()) {
        std::wstringstream ignored;
        type = ValueData_t::TypeFromString(typeName, ignored);
        // The gauge itself did load, but its type name is not known here. Parking the entry keeps
        // the stored name, which a live gauge could not write back.
        if (type == ValueDataType_t::none) {
          base::system::Log(base::system::LogLevel(1), L"Unknown value data type: " + typeName);
          keep();
          continue;
        }
      }
      widget->ValueDataType(type);
      widget->RelativePosition(RelativePositionValue(cOriginKey, element, cDefaultOrigin, errors));
      // The name is kept as stored and the resolved path separately; Serialize writes the name, so
      // the template does not depend on where this machine keeps its gauges.
      WidgetInfo_t entry(widget, fileName);
      entry.FilePath(filePath);
      mWidgets.push_back(std::move(entry));
      ++index;
    }
  }

  const std::wstring thumbnail = FilePathValue(cThumbnailPathKey, json, folder, L"", errors);
  // The test also fails for a path outside the template's folder, so such a thumbnail is refused
  // too.
  if (!thumbnail.empty() && !IsReachedWithoutLinks(folder, thumbnail)) {
    errors << L"Thumbnail is reached through a link: " << thumbnail << L"\n";
  } else if (!thumbnail.empty()) {
    mThumbnailPath = base::file::NormalizePath(thumbnail);
  }
  mName = WStringValue(cNameKey, json, L"", errors);
  mCategory = WStringValue(cCategoryKey, json, L"", errors);

  WidgetBackgroundColor(GfxColorValue(cBackgroundColorKey, json, DefaultBackgroundColor(), errors));
  WidgetAccentColor(GfxColorValue(cAccentColorKey, json, DefaultAccentColor(), errors));
  // A template without a second accent takes the first accent's default.
  WidgetAccent2Color(GfxColorValue(cAccent2ColorKey, json, DefaultAccentColor(), errors));

  // Unknown members are reported but not stored, so the next Serialize leaves them out; parked
  // entries keep theirs.
  std::list<std::string> keys;
  AllKeys(json, keys);
  for (const std::string& key : keys) {
    if (SupportedKeys().count(key) == 0) errors << L"Unknown key found: " << base::string::FromUtf8(key) << L"\n";
  }
}

// Builds the whole JSON in memory, writes it, and copies the thumbnail last. With copyThumbnail
// set, false can therefore also mean that the template was written but its picture was not copied.
bool WidgetDock_t::Serialize(const std::wstring& path, bool copyThumbnail) const {
  using namespace hud_widgetdockfile;
  // Only the bare file name is stored, because the picture is expected beside the template.
  const std::wstring thumbnailName = base::file::Path_t(mThumbnailPath).BaseExtension();
  const std::wstring targetThumbnail = base::file::NormalizePath(FolderOf(path)) + L"/" + thumbnailName;

  Json::Value json(Json::objectValue);
  if (!mName.empty()) json[cNameKey] = base::string::ToUtf8(mName);
  json[cCategoryKey] = base::string::ToUtf8(mCategory);
  // When no copy is asked for, the name is written only if a picture of that name already lies
  // beside the target, so the file does not point at a missing one.
  if (copyThumbnail || (!thumbnailName.empty() && base::file::Exists(targetThumbnail))) {
    json[cThumbnailPathKey] = base::string::ToUtf8(thumbnailName);
  }
  json[cBackgroundColorKey] = ValueFromGfxColor(mBackgroundColor);
  json[cAccentColorKey] = ValueFromGfxColor(mAccentColor);
  json[cAccent2ColorKey] = ValueFromGfxColor(mAccent2Color);
  Json::Value widgets(Json::arrayValue);
  for (const WidgetInfo_t& entry : mWidgets) {
    Json::Value object(Json::objectValue);
    object[cFilenameKey] = base::string::ToUtf8(entry.FileName());
    if (entry.Widget() && entry.Widget()->ValueDataType() != ValueDataType_t::generic) {
      object[cValueTypeKey] = base::string::ToUtf8(ValueData_t::StringFromType(entry.Widget()->ValueDataType()));
    }
    object[cOriginKey] = ValueFromRelativePosition(entry.Widget()->RelativePosition());
    widgets.append(std::move(object));
  }
  // Entries whose gauge was not found go back where they stood, as they were read.
  Json::Value merged(Json::arrayValue);
  // Parked indexes ascend and count positions in the merged list. With live A and C and B parked
  // at 1, the first pass appends A, the second sees size 1 and puts B before C. The extra pass at
  // i == widgets.size() places entries that stood after the last gauge.
  auto unresolved = mUnresolved.begin();
  for (Json::ArrayIndex i = 0; i <= widgets.size(); ++i) {
    while (unresolved != mUnresolved.end() && unresolved->index <= merged.size()) {
      merged.append(*unresolved->object);
      ++unresolved;
    }
    if (i < widgets.size()) merged.append(widgets[i]);
  }
  // Deleting gauges can leave the list shorter than a parked index: with B parked at 1 and no live
  // gauge left, the loop above never reaches it, and B is appended here.
  for (; unresolved != mUnresolved.end(); ++unresolved) merged.append(*unresolved->object);
  json[cWidgetsKey] = std::move(merged);

  const std::string text = StyledText(json);
  if (text.empty()) return false;
  base::file::EnsureValidPath(path);
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(path), text, &error)) {
    base::system::Log(base::system::LogLevel(1), "Failed to write template file: " + error);
    return false;
  }
  if (!copyThumbnail) return true;
  if (mThumbnailPath.empty()) return false;
  return base::file::Copy(mThumbnailPath, targetThumbnail);
}

std::unique_ptr<WidgetDock_t> MakeWidgetDock(const std::wstring& path, std::wostream& errors) {
  const std::wstring folder = hud_widgetdockfile::FolderOf(path);
  // A copy, because the default list is a shared static and this template's folders are added to
  // it.
  SearchPaths_t searchPaths = DefaultWidgetSearchPaths();
  searchPaths.push_back(DownloadedTemplatesPath());
  searchPaths.push_back(base::file::NormalizePath(folder + L"/Widgets"));
  searchPaths.push_back(base::file::NormalizePath(folder + L"/./"));
  // For a template in /T/Templates this is /T/Widgets. Being last in the list, it overrides a
  // gauge of the same name found in any folder before it.
  searchPaths.push_back(base::file::NormalizePath(folder + L"/../Widgets"));
  const Json::Value json = ReadJsonFile(path, errors);
  return std::make_unique<WidgetDock_t>(json, folder, searchPaths, errors);
}

// For callers that do not need the messages: they are collected and dropped.
std::unique_ptr<WidgetDock_t> MakeWidgetDock(const std::wstring& path) {
  std::wstringstream errors;
  return MakeWidgetDock(path, errors);
}

std::unique_ptr<WidgetDock_t> FindAndMakeWidgetDock(const std::wstring& fileName, std::wostream& errors) {
  return FindAndMakeWidgetDock(fileName, DefaultTemplateSearchPaths(), errors);
}

// The first match ends the search, whereas the gauge lookup lets the last folder win. The matched
// file is returned even if reading it reports errors; no further folder is tried.
std::unique_ptr<WidgetDock_t> FindAndMakeWidgetDock(const std::wstring& fileName, const SearchPaths_t& folders,
                                                    std::wostream& errors) {
  if (fileName.empty()) return nullptr;
  for (const std::wstring& folder : folders) {
    if (folder.empty()) continue;
    for (const std::wstring& file : hud_widgetdockfile::FilesBelow(folder, fileName)) {
      if (base::file::Path_t(file).BaseExtension() == fileName) return MakeWidgetDock(file, errors);
    }
  }
  return nullptr;
}

// Gives the path without reading the file; the optional is empty when nothing matches.
base::containers::optional<std::wstring> AbsolutePathForWidgetDockFilename(const std::wstring& fileName,
                                                                          const std::wstring& folder) {
  for (const std::wstring& file : hud_widgetdockfile::FilesBelow(folder, fileName)) {
    if (base::string::NoCaseEqual(base::file::Path_t(file).BaseExtension(), fileName)) return file;
  }
  return base::containers::optional<std::wstring>();
}

}  // namespace hud
