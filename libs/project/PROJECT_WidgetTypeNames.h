// The display names of the gauge widget types as the editor shows them (catalogue names,
// template tool tips): the library's titles of the value kinds, the editor's own names of
// the left and right G-force kinds, and the names of the track and logo kinds.
#pragma once

#include <string>

namespace hud {
class WidgetType_t;
}

namespace app {

// The localised name of the widget type; empty for the generic kind, for the numbers no
// kind has (23 and 33) and for a type of neither a value kind nor a known non-data kind.
std::wstring LocalizedStringForWidgetType(const hud::WidgetType_t& type);

}  // namespace app
