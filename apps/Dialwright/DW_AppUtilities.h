// The gauge designer's file helpers: opening a file as a gauge or a template, bringing an
// image into a gauge's folder, and the titles of the value kinds a gauge supports.
// Paths are UTF-8.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hud {
class View_t;
class Widget_t;
}  // namespace hud

namespace app {

// Opens the file as a gauge (a hud::EditableWidget_t) or a template (a hud::WidgetDock_t).
// Its content decides; the extension only for empty content: a gauge is kept when it
// has components or the extension is "cwg", a template when it holds gauges or the
// extension is "cwt" (any case). When the engine wrote messages, `errorText` becomes
// "there_were_errors_in_the_json_file" with them; an engine error gives no view and
// "failed_to_load_file". No path (nullopt) gives no view and leaves `errorText` alone.
std::unique_ptr<hud::View_t> OlyViewFromFile(const std::optional<std::string>& path, std::string& errorText);

}  // namespace app

struct AppUtilities {
  // Copies the image at `sourcePath` into the gauge folder's "images" folder (or into
  // the gauge folder itself when "images" is a file or cannot be made) under a free name,
  // and answers the path the gauge file refers to it by. An image already in that folder
  // is not copied. Nothing on failure, with the reason in `error`.
  static std::optional<std::string> copyImageFromUrl(const std::string& sourcePath, const std::string& gaugeBasePath,
                                                     std::string* error);
  // The localised titles of the value kinds the gauge supports, generic left out.
  static std::vector<std::wstring> supportedValueTypeTitles(const hud::Widget_t& widget);
};
