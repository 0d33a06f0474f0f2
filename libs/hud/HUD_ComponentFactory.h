// Makes components: from a component object of a gauge file, or empty by kind name.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace hud {

class Component_t;

// The component a gauge-file object describes; `folder` is the gauge file's folder, against
// which file references are resolved. Empty, with a line in `errors`, for a kind this
// reader does not know; members the kind does not understand are reported, one line each.
std::unique_ptr<Component_t> MakeComponent(const Json::Value& json, const std::wstring& folder,
                                           std::wostream& errors);
// A new, empty component of a kind (zero frame), or empty.
std::unique_ptr<Component_t> MakeComponent(const std::wstring& kindName);

}  // namespace hud
