/*
 * Checks both directions of the share metadata code: service JSON is parsed and turned into
 * metadata objects whose accessors are compared, and metadata objects are turned into the nested
 * JSON used for uploads. The two forms are not mirror images, since the server's number is read
 * from "id" and the guid from "overlayId", while an upload puts the guid under "id". The last
 * tests derive metadata from a live widget and map metadata back to widget types. The tests share
 * no state, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "HUD_ShareMetadata.h"
#include "HUD_Widget.h"

namespace hud_sharemetadatatests {

using namespace hud::share;

// A parse failure marks the running test as failed but does not stop it, so the caller goes on
// with whatever root holds. The reader's default settings accept roots that are not objects, which
// the wrong-type test needs for "[1]" and "5".
Json::Value Parse(const std::string& text) {
  Json::Value root;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, root, true)) << text;
  return root;
}

TEST(ShareMetadata, EmptyObjectReadsAsDefaults) {
  const GaugeBundleMetadata_t gauge = MakeGaugeBundleMetadata(Parse("{}"));
  EXPECT_EQ(0u, gauge.ServerId());
  EXPECT_EQ(L"", gauge.Guid());
  EXPECT_EQ(L"", gauge.Owner());
  EXPECT_EQ(L"", gauge.BundleUrl());
  EXPECT_EQ(L"", gauge.Name());
  EXPECT_EQ(L"", gauge.Description());
  EXPECT_EQ(L"", gauge.ThumbnailUrl());
  EXPECT_TRUE(gauge.Tags().empty());
  // A missing version reads as 4, the same number the factories that take no version fill in.
  EXPECT_EQ(4, gauge.RendererVersion());
  EXPECT_EQ(GaugeMetadataIntf_t::SizeDescriptor_t::None, gauge.SizeDescriptor());
  EXPECT_TRUE(gauge.SupportedValueTypes().empty());
  EXPECT_FALSE(gauge.HasGraph() || gauge.HasTrack() || gauge.HasLogo());
  EXPECT_EQ(L"", MakeTemplateBundleMetadata(Parse("{}")).Activity());
  // Present but null is not missing: the renderer version reads as 0.
  EXPECT_EQ(0, MakeBundleMetadata(Parse(R"({"rendererVersion": null})")).RendererVersion());
}

TEST(ShareMetadata, FullItemReadsEveryField) {
  const GaugeBundleMetadata_t gauge = MakeGaugeBundleMetadata(Parse(R"({
    "id": 4000000000, "overlayId": "G-1", "owner": "J\u00fcrgen", "rendererVersion": 3,
    "payload": "https://x/data.zip", "name": "Speedo", "description": "d", "thumbnail": "t.png",
    "tags": ["a", null, "", "b"], "size": "medium",
    "valueTypes": ["speed", "no such kind", 5, "speed"], "hasGraph": true, "hasTrack": false, "hasLogo": true})"));
  EXPECT_EQ(4000000000u, gauge.ServerId());
  EXPECT_EQ(L"G-1", gauge.Guid());
  EXPECT_EQ(L"J\u00fcrgen", gauge.Owner());
  EXPECT_EQ(3, gauge.RendererVersion());
  EXPECT_EQ(L"https://x/data.zip", gauge.BundleUrl());
  // Null tags are dropped but empty ones are kept, so four entries become three.
  EXPECT_EQ((Tags_t{L"a", L"", L"b"}), gauge.Tags());
  EXPECT_EQ(GaugeMetadataIntf_t::SizeDescriptor_t::Medium, gauge.SizeDescriptor());
  // Unknown names and non-text entries are skipped without an error and duplicates collapse,
  // leaving one kind from four entries.
  EXPECT_EQ((ValueDataTypes_t{hud::ValueDataType_t::speed}), gauge.SupportedValueTypes());
  EXPECT_TRUE(gauge.HasGraph());
  EXPECT_FALSE(gauge.HasTrack());
  EXPECT_TRUE(gauge.HasLogo());
  EXPECT_EQ(L"Running", MakeTemplateMetadata(Parse(R"({"activity": "Running"})")).Activity());
}

TEST(ShareMetadata, SizeIsReadOnlyFromItsExactTexts) {
  // Each text is a JSON fragment with its own quotes, so the table can also hold a number and an
  // array. Spliced in below, the first case becomes {"size": "small"}.
  const std::vector<std::pair<const char*, GaugeMetadataIntf_t::SizeDescriptor_t>> cases = {
      {R"("small")", GaugeMetadataIntf_t::SizeDescriptor_t::Small},
      {R"("large")", GaugeMetadataIntf_t::SizeDescriptor_t::Large},
      {R"("Small")", GaugeMetadataIntf_t::SizeDescriptor_t::None},
      {"3", GaugeMetadataIntf_t::SizeDescriptor_t::None},
      {"[]", GaugeMetadataIntf_t::SizeDescriptor_t::None},
  };
  for (const auto& [text, size] : cases) {
    const GaugeMetadata_t gauge = MakeGaugeMetadata(Parse(std::string(R"({"size": )") + text + "}"));
    EXPECT_EQ(size, gauge.SizeDescriptor()) << text;
  }
  // A capital letter reads as no size and is written back as an empty text.
  EXPECT_EQ("", MakeUploadJsonForGaugeMetadata(MakeGaugeMetadata(Parse(R"({"size": "Small"})")))["size"].asString());
}

TEST(ShareMetadata, MembersOfTheWrongTypeRaiseTheLibrarysError) {
  // The id -1 must fail because the server id is unsigned. The last two samples have a root that
  // is not an object, so looking up a member already throws.
  for (const char* text : {R"({"id": "x"})", R"({"id": -1})", R"({"rendererVersion": "x"})", R"({"name": [1]})",
                           R"({"owner": {}})", R"({"tags": [[1]]})", R"({"hasLogo": "yes"})", "[1]", "5"}) {
    EXPECT_THROW(MakeGaugeBundleMetadata(Parse(text)), Json::LogicError) << text;
  }
  // A boolean where text is expected reads as its text.
  EXPECT_EQ(L"true", MakeMetadata(Parse(R"({"name": true})")).Name());
}

TEST(ShareMetadata, UploadFormOfAGaugeBundle) {
  // The server id 77 matches nothing else in the bundle, so it would show up if it were written as
  // the id. The value kinds are listed in reverse of the order expected in the output.
  const GaugeBundleMetadata_t gauge(
      BundleMetadata_t(77, L"GUID-1", L"me", 4, L"data.zip"),
      GaugeMetadata_t(Metadata_t(L"N\u00e4me", L"D", {L"x", L"y"}, L"thumbnail.png"),
                      GaugeMetadataIntf_t::SizeDescriptor_t::Large,
                      {hud::ValueDataType_t::power, hud::ValueDataType_t::speed}, true, false, true));
  const Json::Value root = MakeUploadJsonForGaugeBundleMetadata(gauge);
  ASSERT_EQ(std::vector<std::string>{"kavoOverlay"}, root.getMemberNames());
  const Json::Value& bundle = root["kavoOverlay"];
  EXPECT_EQ("GUID-1", bundle["id"].asString());  // the guid, never the server id
  EXPECT_EQ("me", bundle["owner"].asString());
  EXPECT_EQ(4, bundle["rendererVersion"].asInt());
  EXPECT_EQ("data.zip", bundle["payload"].asString());
  EXPECT_FALSE(bundle.isMember("template"));
  // The fatal form ends the test here if the array is not of size one, before its first element is
  // read.
  ASSERT_EQ(1u, bundle["gauges"].size());
  const Json::Value& object = bundle["gauges"][0];
  EXPECT_EQ("N\xc3\xa4me", object["name"].asString());
  EXPECT_EQ("large", object["size"].asString());
  ASSERT_EQ(2u, object["valueTypes"].size());
  EXPECT_EQ("speed", object["valueTypes"][0].asString());  // ascending kind order
  EXPECT_EQ("power", object["valueTypes"][1].asString());
  EXPECT_EQ("y", object["tags"][1].asString());
  EXPECT_TRUE(object["hasGraph"].asBool());
  EXPECT_FALSE(object["hasTrack"].asBool());
  EXPECT_TRUE(object["hasLogo"].asBool());
  EXPECT_EQ("thumbnail.png", object["thumbnail"].asString());
}

TEST(ShareMetadata, UploadFormOfATemplateBundle) {
  const TemplateBundleMetadata_t metadata =
      MakeTemplateBundleMetadata(L"T-1", L"me", L"Ride", L"desc", {L"bike"}, L"Cycling", L"data.zip", L"thumbnail.png");
  EXPECT_EQ(0u, metadata.ServerId());
  EXPECT_EQ(4, metadata.RendererVersion());
  // Held by value, because a reference into the temporary result would dangle after this
  // statement.
  const Json::Value bundle = MakeUploadJsonForTemplateBundleMetadata(metadata)["kavoOverlay"];
  EXPECT_EQ("T-1", bundle["id"].asString());
  EXPECT_FALSE(bundle.isMember("gauges"));
  EXPECT_EQ("Cycling", bundle["template"]["activity"].asString());
  EXPECT_EQ("Ride", bundle["template"]["name"].asString());
  EXPECT_EQ("bike", bundle["template"]["tags"][0].asString());
}

TEST(ShareMetadata, SupportedWidgetTypes) {
  // All three flags are set, yet two types are expected: the graph flag adds no widget type of its
  // own. The second gauge confirms it, with a graph and two value kinds giving just those two
  // kinds.
  const GaugeMetadata_t trackAndLogo(Metadata_t(), GaugeMetadataIntf_t::SizeDescriptor_t::None, {}, true, true, true);
  EXPECT_EQ((std::set<hud::WidgetType_t>{hud::WidgetType_t(hud::NonDataWidgetType_t::track),
                                         hud::WidgetType_t(hud::NonDataWidgetType_t::logo)}),
            SupportedWidgetTypes(trackAndLogo));
  const GaugeMetadata_t values(Metadata_t(), GaugeMetadataIntf_t::SizeDescriptor_t::None,
                               {hud::ValueDataType_t::speed, hud::ValueDataType_t::power}, true, false, false);
  EXPECT_EQ((std::set<hud::WidgetType_t>{hud::WidgetType_t(hud::ValueDataType_t::speed),
                                         hud::WidgetType_t(hud::ValueDataType_t::power)}),
            SupportedWidgetTypes(values));
}

TEST(ShareMetadata, UploadMetadataOfAGauge) {
  std::wstringstream errors;
  // Power comes from the gauge's own list and speed from a text part's auxiliary type, so the
  // metadata has to merge both sources. The logo flag comes from the image part.
  const hud::Widget_t gauge(Parse(R"({"frame": {"x": 0, "y": 0, "width": 300, "height": 100},
      "supportedTypes": ["power"],
      "components": [{"type": "text", "textValue": "x", "auxiliaryType": "speed"},
                     {"type": "image", "isLogo": true, "frame": {"x": 0, "y": 0, "width": 1, "height": 1}}]})"),
                            L"", errors);
  const GaugeBundleMetadata_t metadata =
      MakeGaugeBundleMetadata(L"G", L"me", L"Power", L"d", {L"t"}, L"data.zip", L"thumbnail.png", gauge);
  EXPECT_EQ(0u, metadata.ServerId());
  EXPECT_EQ(L"G", metadata.Guid());
  EXPECT_EQ(4, metadata.RendererVersion());
  EXPECT_EQ(L"data.zip", metadata.BundleUrl());
  EXPECT_EQ(L"thumbnail.png", metadata.ThumbnailUrl());
  EXPECT_EQ(GaugeMetadataIntf_t::SizeDescriptor_t::Medium, metadata.SizeDescriptor());  // 300 wide: class 1
  // The gauge's supported kinds and the kinds its parts use besides.
  ValueDataTypes_t expected;
  for (const auto* set : {&gauge.SupportedTypes(), &gauge.AuxiliaryTypes()}) {
    for (const auto& type : *set) {
      // Widget types without a value kind are left out, as the metadata lists value kinds only.
      if (type.HasValueDataType()) expected.insert(type.ValueDataType());
    }
  }
  EXPECT_EQ(expected, metadata.SupportedValueTypes());
  // The expected set is computed from the gauge itself, so it would still match if the gauge lost
  // its auxiliary speed; this line pins that kind down.
  EXPECT_EQ(1u, metadata.SupportedValueTypes().count(hud::ValueDataType_t::speed));
  EXPECT_TRUE(metadata.HasLogo());
  EXPECT_FALSE(metadata.HasTrack());
  EXPECT_FALSE(metadata.HasGraph());
}

}  // namespace hud_sharemetadatatests
