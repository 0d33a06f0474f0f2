// A gauge dragged out of a catalogue grid: the drag's data holds exactly one property list
// under the gauge item's type name, for the first dragged gauge only.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QString>

#include "CW_GaugeManager.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_MimePasteboard.h"
#include "CW_OverlayItems.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_Widget.h"
#include "WIN_Pasteboard.h"

namespace cw_gauge_drag_test {

namespace fx = cw::test::gauge_fixtures;
using hud::ValueDataType_t;

// Builds a catalogue item from a real text gauge. The one type goes into both the widget's value
// data type and, cast by number, the item's widget type. The relative path is what the drag should
// later name; the gauge folder is passed separately.
std::shared_ptr<OverlayGaugeItem> Item(const std::wstring& relative, ValueDataType_t type) {
  std::unique_ptr<hud::Widget_t> widget = fx::WidgetFromText(fx::TextGauge(200, 50, {"speed", "power", "distance"}));
  widget->ValueDataType(type);
  return OverlayGaugeItem::itemWithWidget(widget, relative, L"/gauges/", L"/thumbs/x", hud::WidgetType_t(type));
}

TEST(GaugeDragTest, ThreeDraggedGaugesWriteOnlyTheFirst) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const GaugeManager::Items_t items = {Item(L"a/One.cwg", ValueDataType_t::speed),
                                       Item(L"Two.cwg", ValueDataType_t::power),
                                       Item(L"Three.cwg", ValueDataType_t::distance)};
  QMimeData data;
  // Older contents are put in first so that the formats check below can prove that the drag
  // replaces them and does not add to them.
  data.setText(QStringLiteral("earlier contents"));
  cw::MimePasteboard_t pasteboard(data);
  // The first gauge is the one with the lowest index, not the one named first: {1, 2, 0} must
  // write item 0, a/One.cwg.
  ASSERT_TRUE(GaugeManager::addGaugesFromArray(&items, {1, 2, 0}, pasteboard));
  ASSERT_EQ(data.formats(), QStringList{QStringLiteral("Pasteboard Kavo Gauge Item")});
  const auto plist = cw::MimePasteboard_t::propertyList(data, win::PasteboardKavoGaugeItem());
  ASSERT_TRUE(plist.has_value());
  const fnd::PlistDictionary_t* entries = plist->GetDictionary();
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 2u);
  // The type is stored as an integer, here that of the speed gauge.
  EXPECT_EQ(*entries->at("Pasteboard Kavo Gauge Item ValueDataType Key").GetInteger(), 2);
  // The path keeps its subfolder but not the gauge folder in front: a/One.cwg, neither One.cwg nor
  // /gauges/a/One.cwg.
  EXPECT_EQ(*entries->at("Pasteboard Kavo Gauge Item Filename Key").GetString(), "a/One.cwg");
}

TEST(GaugeDragTest, ADragOutsideTheListLeavesTheDataAlone) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const GaugeManager::Items_t items = {Item(L"One.cwg", ValueDataType_t::speed)};
  QMimeData data;
  data.setText(QStringLiteral("earlier contents"));
  cw::MimePasteboard_t pasteboard(data);
  // The list has one item, so 0 is the only valid index and both 1 and 5 lie outside it. The call
  // must refuse before it clears or writes anything, which the two checks after it confirm.
  EXPECT_FALSE(GaugeManager::addGaugesFromArray(&items, {1, 5}, pasteboard));
  EXPECT_EQ(data.text(), QStringLiteral("earlier contents"));
  EXPECT_FALSE(cw::MimePasteboard_t::propertyList(data, win::PasteboardKavoGaugeItem()).has_value());
}

}  // namespace cw_gauge_drag_test
