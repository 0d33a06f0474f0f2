// The feature properties test and its hand-over to a provider: the class-field rules of
// points, lines and areas, the point type that never has properties, special areas, the
// type-only fallback, and nothing read or shown while no provider is installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GEO_Position.h"
#include "MAP_PropertiesDisplay.h"
#include "MDB_Fields.h"
#include "MDB_LocalFields.h"
#include "MDB_PointInfo.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"
#include "TLX_MapDrawFixture.h"

namespace map_properties_display_test {

using namespace tlx::mapbuild;
using namespace tlx::mapbuild::drawfixture;

// Records the operations called, by name.
class Provider_t : public map::PropertiesDisplayProviderIntf_t {
 public:
  void ShowAddressProperties(std::wstring const&, geo::Position_t const&, MDB_nrst_adr_tag_type const&,
                             mpl::Map_t const&) override {
    calls.push_back("Address");
  }
  void ShowPointInfoProperties(std::wstring const&, mpl::Point_t const&, MDB_upinfo_tag_type const&,
                               mpl::Map_t const&) override {
    calls.push_back("PointInfo");
  }
  void ShowPointInfo1Properties(std::wstring const&, geo::Position_t const&, MDB_upinfo_tag_type const&,
                                mpl::Map_t const&) override {
    calls.push_back("PointInfo1");
  }
  void ShowRecommendedRouteProperties(std::wstring const&, geo::Position_t const&, MDB_aux_info_tag_type const&,
                                      mpl::Map_t const&) override {
    calls.push_back("Route");
  }
  // Besides its name this override keeps the title and position, so the test can check that both
  // reach the provider unchanged. A later depth call overwrites them, so they have to be read
  // before the next one.
  void ShowDepthHeightProperties(std::wstring const& title, geo::Position_t const& at, MDB_aux_info_tag_type const&,
                                 mpl::Map_t const&) override {
    calls.push_back("DepthHeight");
    lastTitle = title;
    lastPosition = at;
  }
  void ShowIsolatedDangerProperties(std::wstring const&, geo::Position_t const&, bool isPoint, uint16_t type,
                                    uint8_t subtype, MDB_aux_info_tag_type const&, mpl::Map_t const&) override {
    // The bool prints as 1 or 0 and the type in decimal, so a point of type 0x104 and subtype 3
    // gives "Danger 1 260/3".
    calls.push_back("Danger " + std::to_string(isPoint) + " " + std::to_string(type) + "/" + std::to_string(subtype));
  }
  void ShowPointInfo4Properties(std::wstring const&, geo::Position_t const&, MDB_upinfo_tag_type const&,
                                mpl::Map_t const&) override {
    calls.push_back("PointInfo4");
  }
  void ShowMarineLightProperties(std::wstring const&, geo::Position_t const&, MDB_aux_info_tag_type const&,
                                 mpl::Map_t const&) override {
    calls.push_back("Light");
  }
  void ShowMarineBuoyProperties(std::wstring const&, geo::Position_t const&, MDB_aux_info_tag_type const&,
                                mpl::Map_t const&) override {
    calls.push_back("Buoy");
  }
  void ShowPointInfo3Properties(std::wstring const&, geo::Position_t const&, uint32_t, mpl::Map_t const&) override {
    calls.push_back("PointInfo3");
  }
  void ShowClassFields10Properties(std::wstring const&, geo::Position_t const&, MDB_aux_info_tag_type const&,
                                   mpl::Map_t const&) override {
    calls.push_back("Fields10");
  }
  void ShowClassFields12Properties(std::wstring const&, geo::Position_t const&, MDB_aux_info_tag_type const&,
                                   mpl::Map_t const&) override {
    calls.push_back("Fields12");
  }
  void ShowChartIdProperties(std::wstring const&, geo::Position_t const&, MDB_aux_info_tag_type const&,
                             mpl::Map_t const&) override {
    calls.push_back("ChartId");
  }
  void ShowClassFields15Properties(std::wstring const&, geo::Position_t const&, MDB_aux_info_tag_type const&,
                                   mpl::Map_t const&) override {
    calls.push_back("Fields15");
  }
  void ShowNavaidProperties(std::wstring const&, mpl::Point_t const&, mpl::Map_t const&) override {
    calls.push_back("Navaid");
  }
  void ShowTextProperties(std::wstring const&, geo::Position_t const&, std::wstring const& text) override {
    // Each wide character is narrowed to one char, which keeps the text intact only while tests
    // pass plain ASCII such as "free text".
    calls.push_back("Text " + std::string(text.begin(), text.end()));
  }
  void ShowTypeProperties(std::wstring const&, geo::Position_t const&, uint16_t type, uint8_t subtype,
                          std::wstring const& text) override {
    // The text itself is not recorded, just whether there was one: type 0x2C, subtype 3 and no
    // text give "Type 44/3", and any text would add " text".
    calls.push_back("Type " + std::to_string(type) + "/" + std::to_string(subtype) + (text.empty() ? "" : " text"));
  }
  void ShowClearanceProperties(std::wstring const&, MDB_lcl_clear_info_tag_type const&,
                               geo::Position_t const&) override {
    calls.push_back("Clearance");
  }
  void ShowSpecialAreaProperties(std::wstring const&, geo::Position_t const&, mpl::Area_t const&) override {
    calls.push_back("SpecialArea");
  }
  void ShowYelpProperties(fnd::YelpResult_t const&) override { calls.push_back("Yelp"); }
  void HideProperties() override { calls.push_back("Hide"); }

  std::vector<std::string> calls;
  std::wstring lastTitle;
  geo::Position_t lastPosition;
};

// The default pinfo makes a point without extended information, so tests that vary type and class
// need not pass it. Subtype 3 and position 1000, 2000 are fixed here, and the expected strings
// ending in "/3" and the position check below depend on them.
mpl::Point_t PointOf(uint16_t type, uint8_t kind, uint32_t pinfo = 0xFFFFFFFF) {
  mpl::Point_t p;
  p.record.type = type;
  p.record.subtype = 3;
  p.record.posn = scposn_type{1000, 2000};
  p.record.pinfo = pinfo;
  p.aux.aux_class = kind;
  return p;
}
mpl::Line_t LineOf(uint8_t kind) {
  mpl::Line_t l;
  l.record.ual.type = 0x41;
  l.aux.aux_class = kind;
  return l;
}
// With class 0 no class field can account for an answer, so whatever a test sees for an area comes
// from its type and subtype.
mpl::Area_t AreaOf(uint16_t type, uint8_t subtype) {
  mpl::Area_t a;
  a.record.type = type;
  a.record.subtype = subtype;
  a.aux.aux_class = 0;
  return a;
}

// The display with the test's provider while it lives.
struct Installed_t {
  // The raw pointer is kept so that tests can read the recorded calls after the provider has been
  // handed to the display. Nothing in this struct deletes it.
  Provider_t* provider = new Provider_t;
  map::PropertiesDisplay_t display;
  Installed_t() { display.SetProvider(glo::SmartPtr_t<map::PropertiesDisplayProviderIntf_t>(provider)); }
};

TEST(MapPropertiesDisplay, TheClassFieldRule) {
  map::PropertiesDisplay_t const& d = map::PropertiesDisplay();
  // Every call has to return the same object, hence the comparison of addresses and not of
  // contents.
  EXPECT_EQ(&d, &map::PropertiesDisplay());
  struct Case_t {
    bool isPoint;
    unsigned char kind;
    bool has;
  };
  // Classes 2 and 3 count for points but not for lines and areas, while 6 and 12 count for the
  // latter too. Class 15 has properties although its neighbours 14 and 16 have none. The first
  // entry names Case_t so that the type of the braced list can be deduced.
  for (Case_t c : {Case_t{true, 2, true}, {false, 2, false}, {true, 3, true}, {false, 3, false}, {false, 6, true},
                   {false, 12, true}, {false, 13, false}, {true, 14, false}, {true, 15, true}, {false, 16, false},
                   {true, 5, false}, {true, 0, false}}) {
    // The class is an unsigned char, so it is widened to int to print as a number in a failure
    // message and not as a character.
    EXPECT_EQ(d.HasProperties(c.isPoint, c.kind), c.has) << c.isPoint << " " << int{c.kind};
  }
  MDB_upinfo_tag_type info;
  EXPECT_FALSE(map::HasProperties(info));  // kind 5: none
  info.poi_class = 4;
  EXPECT_TRUE(map::HasProperties(info));
}

TEST(MapPropertiesDisplay, FeaturesAndWhatTheProviderIsAskedToShow) {
  DrawProduct_t p(0x00440001, {{1, std::nullopt, std::nullopt}}, {});
  mpl::Map_t const map = p.factory.OpenMap(1, glo::Optional_t<unsigned int>(), L"");
  Installed_t installed;
  map::PropertiesDisplay_t const& d = installed.display;
  // The list grows through the whole test and is compared once near the end, so a display call
  // added anywhere between has to be matched in the expected list.
  std::vector<std::string>& calls = installed.provider->calls;

  // Type 315 never has properties, not even with depth class fields, and shows nothing.
  EXPECT_FALSE(d.HasProperties(PointOf(315, 2), map));
  d.DisplayProperties(L"Sounding", PointOf(315, 2), map);
  EXPECT_TRUE(calls.empty());

  // The same class 2 that did nothing for type 315 now selects the depth display, which shows that
  // the type is checked ahead of the class.
  EXPECT_TRUE(d.HasProperties(PointOf(0x2C, 2), map));
  d.DisplayProperties(L"Depth", PointOf(0x2C, 2), map);
  EXPECT_EQ(installed.provider->lastTitle, L"Depth");
  EXPECT_EQ(installed.provider->lastPosition, geo::Position_t(1000, 2000));
  d.DisplayProperties(L"Danger", PointOf(0x104, 9), map);
  // Without class fields, extended information or clearance: only the type.
  EXPECT_FALSE(d.HasProperties(PointOf(0x2C, 0), map));
  // A false answer from HasProperties does not mean that nothing is shown: a plain point still
  // reaches the provider as "Type 44/3".
  d.DisplayProperties(L"Plain", PointOf(0x2C, 0), map);

  // Lines and areas take the position from the caller, whereas a point brings the one in its
  // record.
  geo::Position_t const picked(5, 6);
  EXPECT_FALSE(d.HasProperties(LineOf(2), map));
  // For a line, class 2 neither has properties nor falls back to the type, so this call leaves no
  // entry in the list.
  d.DisplayProperties(L"Depth line", LineOf(2), map, picked);
  EXPECT_TRUE(d.HasProperties(LineOf(7), map));
  d.DisplayProperties(L"Light", LineOf(7), map, picked);

  // Type 147 alone is not enough: subtypes 7 and 10 qualify and 11 does not, nor does type 146
  // with subtype 10.
  EXPECT_TRUE(d.HasProperties(AreaOf(147, 10), map));
  EXPECT_TRUE(d.HasProperties(AreaOf(147, 7), map));
  EXPECT_FALSE(d.HasProperties(AreaOf(147, 11), map));
  EXPECT_FALSE(d.HasProperties(AreaOf(146, 10), map));
  d.DisplayProperties(L"Survey", AreaOf(147, 10), map, picked);
  d.DisplayProperties(L"Nothing", AreaOf(147, 11), map, picked);
  d.DisplayProperties(L"Note", L"free text", picked);
  d.HideProperties();
  // Ten calls give seven entries, because the sounding, the depth line and the area of subtype 11
  // leave none. The order is part of the check.
  EXPECT_EQ(calls, (std::vector<std::string>{"DepthHeight", "Danger 1 260/3", "Type 44/3", "Light", "SpecialArea",
                                             "Text free text", "Hide"}));

  // An extended-information reference that the map cannot read: no properties; showing
  // it passes the map's error on.
  mpl::Point_t const broken = PointOf(0x2C, 0, 0x00FFFFF0);
  // The query turns the failed read into false, so a caller cannot tell a broken reference from a
  // missing one until it asks for the display and gets the exception.
  EXPECT_FALSE(d.HasProperties(broken, map));
  EXPECT_THROW(d.DisplayProperties(L"Broken", broken, map), mpl::MdbException_t);
}

TEST(MapPropertiesDisplay, WithoutAProviderNothingIsReadOrShown) {
  map::PropertiesDisplay_t display;
  mpl::Map_t const closed;  // any read of it is a failed assertion
  // Class 0 together with a real pinfo means that showing this point needs a read of the map,
  // which makes it a probe for whether the map was touched.
  mpl::Point_t const withInfo = PointOf(0x2C, 0, 0x10);
  display.DisplayProperties(L"Info", withInfo, closed);
  display.DisplayProperties(L"Area", AreaOf(147, 10), closed, geo::Position_t());
  display.HideProperties();
  Installed_t installed;
  // The same point and the same closed map now end the process, so the quiet calls above are due
  // to the missing provider and not to a point that needs no read. The death check runs in a child
  // process, which leaves this one going.
  EXPECT_DEATH(installed.display.DisplayProperties(L"Info", withInfo, closed), "");
}

}  // namespace map_properties_display_test
