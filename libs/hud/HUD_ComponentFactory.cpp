/*
 * Turns a gauge-file object or a kind name into a concrete component. On the file route the kind
 * string picks a class, that class's constructor reads the object itself, and the finished
 * component is then asked which member names it supports so that strays can be reported. The name
 * route involves no JSON and builds on a default frame. The two routes accept different kinds:
 * groups come only from file objects, interval markings only from names.
 */
#include "HUD_ComponentFactory.h"

#include <json/value.h>

#include <ostream>

#include "BASE_Utf.h"
#include "HUD_Component.h"
#include "HUD_GraphComponent.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_JsonValue.h"
#include "HUD_TextComponent.h"
#include "HUD_TrackLineComponent.h"

namespace hud {

namespace hud_componentfactory {

// The component of a kind name, read from the object. The kinds are tried in the order
// "text", "image", "trackLine", "group", "graphLine". "intervals" is no kind of the file form.
std::unique_ptr<Component_t> MakeKind(const std::wstring& kind, const Json::Value& json, const std::wstring& folder,
                                      std::wostream& errors) {
  // Names are matched exactly, case included. The constructors write their own messages to the
  // same stream, ahead of those about unknown keys.
  if (kind == gcComponentTypeText) return std::make_unique<TextComponent_t>(json, errors);
  if (kind == gcComponentTypeImage) return std::make_unique<ImageComponent_t>(json, folder, errors);
  if (kind == gcComponentTypeTrackLine) return std::make_unique<TrackLineComponent_t>(json, folder, errors);
  if (kind == gcComponentTypeGroup) return std::make_unique<GroupComponent_t>(json, folder, errors);
  if (kind == gcComponentTypeGraphLine) return std::make_unique<GraphComponent_t>(json, folder, errors);
  // The null result is what makes MakeComponent report the kind name.
  return nullptr;
}

// Diagnostic only: an unknown key neither changes nor rejects the component. A key newly read by a
// component class must also join its SupportedKeys, or files using it draw a message here.
void ReportUnknownKeys(const Component_t& component, const std::wstring& kind, const Json::Value& json,
                       std::wostream& errors) {
  // getMemberNames accepts only an object or null, so other JSON types must leave first.
  if (!json.isObject()) return;
  const Component_t::Keys_t supported = component.SupportedKeys();
  for (const std::string& name : json.getMemberNames()) {
    if (supported.count(name) == 0) {
      errors << L"Unknown " << kind << L" key: '" << base::string::FromUtf8(name) << L"'\n";
    }
  }
}

}  // namespace hud_componentfactory

std::unique_ptr<Component_t> MakeComponent(const Json::Value& json, const std::wstring& folder,
                                           std::wostream& errors) {
  const std::wstring kind = WStringValue(gcComponentTypeKey, json, L"", errors);
  std::unique_ptr<Component_t> component = hud_componentfactory::MakeKind(kind, json, folder, errors);
  if (!component) {
    errors << L"Invalid widget type specified: '" << kind << L"'\n";
    return nullptr;
  }
  // Runs after the null check because it dereferences the component.
  hud_componentfactory::ReportUnknownKeys(*component, kind, json, errors);
  return component;
}

std::unique_ptr<Component_t> MakeComponent(const std::wstring& kindName) {
  // "group" and any other name make none.
  const base::graphics::Rect_t none;
  if (kindName == gcComponentTypeText) {
    // The empty optional makes this a plain text, with no automatic type.
    return std::make_unique<TextComponent_t>(none, base::containers::optional<TextComponent_t::AutoTextType_t>());
  }
  // Interval markings have no class of their own: they are text components told apart by their
  // automatic type.
  if (kindName == gcComponentTypeIntervals) {
    return std::make_unique<TextComponent_t>(none, TextComponent_t::AutoTextType_t::intervalMarking);
  }
  if (kindName == gcComponentTypeImage) {
    return std::make_unique<ImageComponent_t>(none, base::containers::optional<ImageComponent_t::AutoImageType_t>());
  }
  if (kindName == gcComponentTypeTrackLine) return std::make_unique<TrackLineComponent_t>(none);
  if (kindName == gcComponentTypeGraphLine) return std::make_unique<GraphComponent_t>(none);
  return nullptr;
}

}  // namespace hud
