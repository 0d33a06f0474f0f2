/*
 * Moves bundle metadata between the service's JSON items, the value classes and the upload JSON.
 * Readers are layered like the classes: a bundle part and a gauge or template part are both taken
 * from the same flat item. Writers build the same layers but nest the gauge or template inside the
 * bundle object. Missing members fall back to defaults on reading, while a member of an
 * unconvertible type raises and so loses the whole item. The key names are not symmetric between
 * reading and writing, so check both sides before changing one.
 */
#include "HUD_ShareMetadata.h"

#include <json/json.h>

#include <sstream>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "HUD_GroupComponent.h"
#include "HUD_ValueData.h"
#include "HUD_Widget.h"

namespace hud::share {

// Defined here rather than in the header, which gives these abstract classes one non-inline
// virtual function and so, on common ABIs, a single home for their vtables.
MetadataIntf_t::~MetadataIntf_t() = default;
BundleMetadataIntf_t::~BundleMetadataIntf_t() = default;

namespace hud_sharemetadata {

using SizeDescriptor_t = GaugeMetadataIntf_t::SizeDescriptor_t;

// A text member: empty when missing or null; other types convert as the library does.
std::wstring Text(Json::Value const& item, const char* key) {
  // A number is accepted and becomes its text, such as 12 giving "12", while an array or object
  // raises Json::LogicError.
  return base::string::FromUtf8(item.get(key, "").asString());
}

Tags_t ReadTags(Json::Value const& item) {
  Tags_t tags;
  // Indexing a const value yields a shared null for a missing key and inserts nothing, so the
  // reference stays valid and the array test below covers missing, null and wrongly typed members
  // alike.
  Json::Value const& array = item["tags"];
  if (!array.isArray()) return tags;
  for (Json::Value const& tag : array) {
    // Without this test a null entry would convert to an empty tag. Order and duplicates of the
    // other tags are kept.
    if (tag.isNull()) continue;
    tags.push_back(base::string::FromUtf8(tag.asString()));
  }
  return tags;
}

// The match is exact and case-sensitive, so "Small" gives None. Testing for a string first makes
// numbers, arrays and objects give None too instead of raising.
SizeDescriptor_t SizeFromText(Json::Value const& value) {
  if (!value.isString()) return SizeDescriptor_t::None;
  const std::string text = value.asString();
  if (text == "small") return SizeDescriptor_t::Small;
  if (text == "medium") return SizeDescriptor_t::Medium;
  if (text == "large") return SizeDescriptor_t::Large;
  return SizeDescriptor_t::None;
}

// Must stay the inverse of SizeFromText for the three named sizes: a word added or changed in one
// has to follow in the other.
const char* TextOfSize(SizeDescriptor_t size) {
  switch (size) {
    case SizeDescriptor_t::Small: return "small";
    case SizeDescriptor_t::Medium: return "medium";
    case SizeDescriptor_t::Large: return "large";
    default: return "";
  }
}

ValueDataTypes_t ReadValueTypes(Json::Value const& item) {
  ValueDataTypes_t types;
  Json::Value const& array = item["valueTypes"];
  if (!array.isArray()) return types;
  for (Json::Value const& name : array) {
    if (!name.isString()) continue;
    std::wostringstream ignored;
    // The parser wants a stream to write to, whose text is dropped here. A name that comes back as
    // none is left out, so one unknown type does not cost the gauge its other types; repeated
    // names merge in the set.
    const ValueDataType_t type = ValueData_t::TypeFromString(base::string::FromUtf8(name.asString()), ignored);
    if (type != ValueDataType_t::none) types.insert(type);
  }
  return types;
}

Json::Value Utf8(std::wstring const& text) { return Json::Value(base::string::ToUtf8(text)); }

}  // namespace hud_sharemetadata

Metadata_t MakeMetadata(Json::Value const& item) {
  using namespace hud_sharemetadata;
  return Metadata_t(Text(item, "name"), Text(item, "description"), ReadTags(item), Text(item, "thumbnail"));
}

GaugeMetadata_t MakeGaugeMetadata(Json::Value const& item) {
  using namespace hud_sharemetadata;
  // The flags accept numbers as well as booleans, so 1 reads as true and null as false, but a
  // string such as "true" raises.
  return GaugeMetadata_t(MakeMetadata(item), SizeFromText(item["size"]), ReadValueTypes(item),
                         item.get("hasGraph", false).asBool(), item.get("hasTrack", false).asBool(),
                         item.get("hasLogo", false).asBool());
}

TemplateMetadata_t MakeTemplateMetadata(Json::Value const& item) {
  return TemplateMetadata_t(MakeMetadata(item), hud_sharemetadata::Text(item, "activity"));
}

BundleMetadata_t MakeBundleMetadata(Json::Value const& item) {
  using namespace hud_sharemetadata;
  // The item carries two identities: "id" is the service's number, "overlayId" the GUID. A
  // negative "id" raises in asUInt. A missing "rendererVersion" is taken as the current version,
  // 4, but an explicit null is a present member and converts to 0.
  return BundleMetadata_t(item.get("id", 0u).asUInt(), Text(item, "overlayId"), Text(item, "owner"),
                          item.get("rendererVersion", static_cast<int>(gcGaugeRendererVersion)).asInt(),
                          Text(item, "payload"));
}

GaugeBundleMetadata_t MakeGaugeBundleMetadata(Json::Value const& item) {
  return GaugeBundleMetadata_t(MakeBundleMetadata(item), MakeGaugeMetadata(item));
}

TemplateBundleMetadata_t MakeTemplateBundleMetadata(Json::Value const& item) {
  return TemplateBundleMetadata_t(MakeBundleMetadata(item), MakeTemplateMetadata(item));
}

GaugeBundleMetadata_t MakeGaugeBundleMetadata(std::wstring const& guid, std::wstring const& owner,
                                              std::wstring const& name, std::wstring const& description,
                                              Tags_t const& tags, std::wstring const& bundleUrl,
                                              std::wstring const& thumbnailUrl, Widget_t const& gauge) {
  const int sizeClass = gauge.WidgetSize();
  // The widget's classes 0 to 2 map to Small, Medium and Large by adding one, because 0 is None in
  // the descriptor: class 1 becomes 2, Medium. Outside that range the cast below would give None
  // for -1 or an unnamed value for 3, hence the throw.
  if (sizeClass < 0 || sizeClass > 2) BASE_THROW(base::except::Assert_t);
  ValueDataTypes_t types;
  // Supported and auxiliary types are merged into one set, so the metadata no longer tells them
  // apart. Widget types without a value type are skipped; track and logo travel as flags taken
  // from the group instead.
  for (const auto* set : {&gauge.SupportedTypes(), &gauge.AuxiliaryTypes()}) {
    for (WidgetType_t const& type : *set) {
      if (type.HasValueDataType()) types.insert(type.ValueDataType());
    }
  }
  GroupComponent_t const& group = gauge.Group();
  // The server id is 0, as in a default BundleMetadata_t, and it never reaches the upload form.
  return GaugeBundleMetadata_t(
      BundleMetadata_t(0, guid, owner, gcGaugeRendererVersion, bundleUrl),
      GaugeMetadata_t(Metadata_t(name, description, tags, thumbnailUrl),
                      static_cast<GaugeMetadataIntf_t::SizeDescriptor_t>(1 + sizeClass), types, group.HasGraph(),
                      group.HasTrack(), group.HasLogo()));
}

TemplateBundleMetadata_t MakeTemplateBundleMetadata(std::wstring const& guid, std::wstring const& owner,
                                                    std::wstring const& name, std::wstring const& description,
                                                    Tags_t const& tags, std::wstring const& activity,
                                                    std::wstring const& bundleUrl, std::wstring const& thumbnailUrl) {
  return TemplateBundleMetadata_t(BundleMetadata_t(0, guid, owner, gcGaugeRendererVersion, bundleUrl),
                                  TemplateMetadata_t(Metadata_t(name, description, tags, thumbnailUrl), activity));
}

Json::Value MakeUploadJsonForMetadata(MetadataIntf_t const& metadata) {
  using hud_sharemetadata::Utf8;
  Json::Value object(Json::objectValue);
  object["name"] = Utf8(metadata.Name());
  object["description"] = Utf8(metadata.Description());
  // Starting from an explicit array value makes an empty tag list come out as [] and not as null.
  Json::Value tags(Json::arrayValue);
  for (std::wstring const& tag : metadata.Tags()) tags.append(Utf8(tag));
  object["tags"] = tags;
  object["thumbnail"] = Utf8(metadata.ThumbnailUrl());
  return object;
}

Json::Value MakeUploadJsonForGaugeMetadata(GaugeMetadataIntf_t const& metadata) {
  using namespace hud_sharemetadata;
  Json::Value object = MakeUploadJsonForMetadata(metadata);
  object["size"] = TextOfSize(metadata.SizeDescriptor());
  Json::Value types(Json::arrayValue);
  // The set iterates in sorted order, so equal metadata gives the same array whatever order the
  // types were added in.
  for (ValueDataType_t type : metadata.SupportedValueTypes()) types.append(Utf8(ValueData_t::StringFromType(type)));
  object["valueTypes"] = types;
  object["hasGraph"] = metadata.HasGraph();
  object["hasTrack"] = metadata.HasTrack();
  object["hasLogo"] = metadata.HasLogo();
  return object;
}

Json::Value MakeUploadJsonForTemplateMetadata(TemplateMetadataIntf_t const& metadata) {
  Json::Value object = MakeUploadJsonForMetadata(metadata);
  object["activity"] = hud_sharemetadata::Utf8(metadata.Activity());
  return object;
}

Json::Value MakeUploadJsonForBundleMetadata(BundleMetadataIntf_t const& metadata) {
  using hud_sharemetadata::Utf8;
  Json::Value object(Json::objectValue);
  // Here "id" holds the GUID, whereas in a search item "id" is the service's number. Feeding this
  // object to MakeBundleMetadata would therefore not give the same metadata back.
  object["id"] = Utf8(metadata.Guid());
  object["owner"] = Utf8(metadata.Owner());
  object["rendererVersion"] = metadata.RendererVersion();
  object["payload"] = Utf8(metadata.BundleUrl());
  return object;
}

Json::Value MakeUploadJsonForGaugeBundleMetadata(GaugeBundleMetadata_t const& metadata) {
  Json::Value bundle = MakeUploadJsonForBundleMetadata(metadata);
  // Gauges are written as an array even though a bundle holds just one, while a template is
  // written as a plain object under "template".
  Json::Value gauges(Json::arrayValue);
  gauges.append(MakeUploadJsonForGaugeMetadata(metadata));
  bundle["gauges"] = gauges;
  Json::Value root(Json::objectValue);
  root["kavoOverlay"] = bundle;
  return root;
}

Json::Value MakeUploadJsonForTemplateBundleMetadata(TemplateBundleMetadata_t const& metadata) {
  Json::Value bundle = MakeUploadJsonForBundleMetadata(metadata);
  bundle["template"] = MakeUploadJsonForTemplateMetadata(metadata);
  Json::Value root(Json::objectValue);
  root["kavoOverlay"] = bundle;
  return root;
}

// HasGraph adds no widget type, so a caller who needs to know about the graph must ask the
// metadata itself.
std::set<WidgetType_t> SupportedWidgetTypes(GaugeMetadataIntf_t const& metadata) {
  std::set<WidgetType_t> types;
  for (ValueDataType_t type : metadata.SupportedValueTypes()) types.insert(WidgetType_t(type));
  if (metadata.HasTrack()) types.insert(WidgetType_t(NonDataWidgetType_t::track));
  if (metadata.HasLogo()) types.insert(WidgetType_t(NonDataWidgetType_t::logo));
  return types;
}

}  // namespace hud::share
