/*
 * Loads a gauge or dock file for the designer, copies images next to a gauge, and lists the titles
 * of a widget's value types. The loader judges a file by its content first and by its extension
 * second, and turns exceptions into a message for the caller. The image copy rests on the small
 * path helpers above it, which work on text alone and do not touch the disk.
 */
#include "DW_AppUtilities.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "BASE_Hex.h"
#include "BASE_ObjectConveniences.h"
#include "BASE_String.h"
#include "GLO_Exception.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ValueData.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"

namespace dw_app_utilities {

// The extension is given without its dot. A dot before the last slash belongs to a folder, so
// "/a.cwg/file" has no extension, while "x.CWG" matches "cwg".
bool EndsWithIgnoringCase(const std::string& path, const char* extension) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return strcasecmp(path.c_str() + dot + 1, extension) == 0;
}

// Drops one line break at the end.
std::wstring WithoutLastNewline(std::wstring text) {
  if (!text.empty() && text.back() == L'\n') text.pop_back();
  return text;
}

// The percent sign is not in the set, so it gets encoded too and PathOfFileUrl can restore the
// path exactly. Slashes stay as separators.
bool KeepInUrl(unsigned char c) { return std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~'; }

std::string FileUrl(const std::string& path) { return "file://" + base::string::PercentEncode(path, KeepInUrl); }

std::string PathOfFileUrl(const std::string& url) {
  std::string rest = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    // A percent sign counts only with two hex digits after it: "a%20b" gives 2 * 16 + 0 = 32, a
    // space, while "50%" and "%zz" stay as they are.
    if (rest[i] == '%' && i + 2 < rest.size() && base::string::HexDigitValue(rest[i + 1]) >= 0 &&
        base::string::HexDigitValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(base::string::HexDigitValue(rest[i + 1]) * 16 + base::string::HexDigitValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

// The size check keeps the root: "/a//" becomes "/a", and "///" becomes "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string LastComponent(const std::string& path) {
  const std::string trimmed = WithoutTrailingSlashes(path);
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare name gives an empty string.
std::string Folder(const std::string& path) {
  const std::string trimmed = WithoutTrailingSlashes(path);
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

std::string Join(const std::string& prefix, const std::string& name) {
  if (prefix.empty()) return name;
  return prefix + "/" + name;
}

}  // namespace dw_app_utilities

namespace app {

std::unique_ptr<hud::View_t> OlyViewFromFile(const std::optional<std::string>& path, std::string& errorText) {
  using namespace dw_app_utilities;
  // No path is not an error: the result is null and errorText is left as it was.
  if (!path) return nullptr;
  try {
    const std::wstring widePath = base::string::WStringWithNSString(*path);
    std::wostringstream messages;
    std::unique_ptr<hud::View_t> view;
    auto widget = hud::MakeEditableWidget(widePath, messages);
    // A gauge without children is accepted only with the extension cwg; otherwise the file may be
    // a dock and is tried as one. The dock test below works likewise with cwt.
    if (widget && (!widget->Group().Children().empty() || EndsWithIgnoringCase(*path, "cwg"))) {
      view = std::move(widget);
    } else {
      // The complaints of the gauge attempt are dropped with it, so a proper dock file does not
      // show them.
      widget.reset();
      messages.str(std::wstring());
      auto dock = hud::MakeWidgetDock(widePath, messages);
      if (dock && (!dock->Widgets().empty() || EndsWithIgnoringCase(*path, "cwt"))) view = std::move(dock);
    }
    const std::wstring text = messages.str();
    // Messages do not stop the load: a view can come back together with an errorText, so the
    // caller has to look at both.
    if (!text.empty()) {
      errorText = base::string::Resource("crl", "there_were_errors_in_the_json_file", __FILE__, __LINE__,
                                         base::string::StringWithWString(WithoutLastNewline(text)));
    }
    return view;
  } catch (const glo::Exception_t&) {
    errorText = base::string::Resource("crl", "failed_to_load_file", __FILE__, __LINE__);
    return nullptr;
  } catch (const std::exception&) {
    // Any other failure of the engine's file reading (its JSON access, memory) is shown
    // the same way, so that a broken file never ends the program.
    errorText = base::string::Resource("crl", "failed_to_load_file", __FILE__, __LINE__);
    return nullptr;
  }
}

}  // namespace app

// Returns the path relative to the gauge's folder, such as "images/a.png", or "a.png" when the
// images folder cannot be used.
std::optional<std::string> AppUtilities::copyImageFromUrl(const std::string& sourcePath,
                                                          const std::string& gaugeBasePath, std::string* error) {
  using namespace dw_app_utilities;
  const std::string base = WithoutTrailingSlashes(gaugeBasePath);
  std::string destination = base + "/images";
  std::string prefix = "images";
  struct stat info{};
  bool usable = false;
  if (::stat(destination.c_str(), &info) != 0) {
    std::error_code ignored;
    usable = std::filesystem::create_directories(std::filesystem::path(destination), ignored);
  } else {
    // A plain file named images is not usable; the copy then goes into the gauge's folder itself.
    usable = S_ISDIR(info.st_mode);
  }
  if (!usable) {
    destination = base;
    prefix.clear();
  }
  const std::string name = LastComponent(sourcePath);
  // An image already in the destination folder is used where it is, without a second copy. The
  // folders are compared as text.
  if (Folder(sourcePath) == destination) return Join(prefix, name);

  // uniqueFileUrl works on file URLs, so the path is encoded for the call and decoded afterwards.
  const std::string target = PathOfFileUrl(NSURLAdditions::uniqueFileUrl(FileUrl(destination + "/" + name)));
  std::error_code failure;
  const bool copied = std::filesystem::copy_file(std::filesystem::path(sourcePath), std::filesystem::path(target),
                                                 std::filesystem::copy_options::none, failure);
  if (!copied || failure) {
    // The name was free before the copy, so whatever lies there now is the copy's remains.
    std::error_code ignored;
    // EEXIST means that another file took the name after it was chosen; that file is not ours to
    // remove.
    if (failure.value() != EEXIST) std::filesystem::remove(std::filesystem::path(target), ignored);
    // A copy can fail without an error code; EIO then supplies a text.
    if (error) *error = failure ? failure.message() : std::string(std::strerror(EIO));
    return std::nullopt;
  }
  // Takes the name from the target, since the unique name may differ from the source's.
  return Join(prefix, LastComponent(target));
}

std::vector<std::wstring> AppUtilities::supportedValueTypeTitles(const hud::Widget_t& widget) {
  std::vector<std::wstring> titles;
  for (const auto& type : widget.SupportedTypes()) {
    // Types without a value type and the generic one are left out, so an index into the titles
    // need not match one into SupportedTypes.
    if (!type.HasValueDataType() || type.ValueDataType() == hud::ValueDataType_t::generic) continue;
    titles.push_back(hud::ValueData_t::TitleStringForType(type.ValueDataType()));
  }
  return titles;
}
