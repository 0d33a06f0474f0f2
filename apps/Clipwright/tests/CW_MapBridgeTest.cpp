// The map page's calls decoded into the controller's operations, and the commands'
// arguments written as JSON.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CW_MapBridge.h"

namespace cw_map_bridge_test {

// Records what reaches the controller, one line per call.
class Recorder_t : public cw::MapBridgeTargetIntf_t {
 public:
  std::vector<std::string> calls;
  // The answer handed back for a position query. It starts empty, which stands for no position
  // found, and a test fills it in before dispatching when it wants coordinates returned.
  std::optional<std::pair<double, double>> closest;
  void writeToLog(const std::string& value) override { calls.push_back("log " + value); }
  void dragStarted() override { calls.push_back("dragStarted"); }
  void dragEnded() override { calls.push_back("dragEnded"); }
  // Logs the query before answering, so a call is visible even when the answer is empty.
  // std::to_string writes six decimals, so 47.5 is recorded as "47.500000", and the expected texts
  // in the case table depend on that form.
  std::optional<std::pair<double, double>> positionChangedToLat(double lat, double lon) override {
    calls.push_back("closest " + std::to_string(lat) + " " + std::to_string(lon));
    return closest;
  }
  void markerPositionChangedToLat(double lat, double lon) override {
    calls.push_back("marker " + std::to_string(lat) + " " + std::to_string(lon));
  }
  void mapDidInitialize() override { calls.emplace_back("mapDidInitialize"); }
  void setMarkerDraggable(bool draggable) override { calls.push_back(draggable ? "draggable yes" : "draggable no"); }
  void mapTypeChanged(const std::string& type) override { calls.push_back("type " + type); }
};

// Arguments arrive as the text of a JSON array. A logged string loses its quotes, while another
// value is logged as compact JSON, so [null] gives "log null". The values 90 and -180 show that
// these ends of the coordinate ranges are accepted.
TEST(MapBridge, TakenCallsReachTheController) {
  struct Case_t {
    const char* name;
    const char* args;
    const char* expected;
  } const cases[] = {
      {"log", R"(["hello"])", "log hello"},
      {"log", R"([{"a":[1,true]}])", R"(log {"a":[1,true]})"},
      {"log", "[null]", "log null"},
      {"DragStartHandler", "[]", "dragStarted"},
      {"DragEndHandler", "[]", "dragEnded"},
      {"GetClosestPositionOnTrack", "[47.5,-122.25]", "closest 47.500000 -122.250000"},
      {"GetClosestPositionOnTrack", "[90,-180]", "closest 90.000000 -180.000000"},
      {"MarkerPositionChanged", "[1,2]", "marker 1.000000 2.000000"},
      {"MapDidInitialize", "[]", "mapDidInitialize"},
      {"setMarkerDraggable", "[false]", "draggable no"},
      {"MapTypeChanged", R"(["aerial"])", "type aerial"},
  };
  for (const Case_t& c : cases) {
    Recorder_t target;
    cw::DispatchMapBridgeCall(target, c.name, c.args);
    // Comparing the whole list, with a fresh recorder for each case, also fails when one dispatch
    // reaches the target twice.
    EXPECT_EQ(target.calls, std::vector<std::string>{c.expected}) << c.name << " " << c.args;
  }
}

TEST(MapBridge, AnythingElseIsRefused) {
  const std::string longText = "[\"" + std::string(cw::kMaxMapBridgeTextBytes + 1, 'x') + "\"]";
  // The brackets balance, so this is well-formed JSON and only its depth can get it refused.
  const std::string deep = std::string(200, '[') + std::string(200, ']');  // beyond the reader's nesting limit
  const std::pair<const char*, std::string> cases[] = {
      {"GetClosestPositionOnTrack", "[null,8]"},       // NaN from the page arrives as null
      {"GetClosestPositionOnTrack", "[1e400,8]"},      // infinite
      {"GetClosestPositionOnTrack", "[NaN,8]"},
      {"GetClosestPositionOnTrack", "[Infinity,8]"},
      {"GetClosestPositionOnTrack", "[90.0001,8]"},    // beyond the pole
      {"GetClosestPositionOnTrack", "[1,180.5]"},
      {"GetClosestPositionOnTrack", "[\"47\",8]"},     // a text for a number
      {"GetClosestPositionOnTrack", "[47]"},           // missing
      {"GetClosestPositionOnTrack", "[47,8,1]"},       // extra
      {"MarkerPositionChanged", "[true,false]"},
      {"DragStartHandler", "[1]"},
      {"MapDidInitialize", "{}"},
      {"setMarkerDraggable", "[1]"},
      {"setMarkerDraggable", "[\"true\"]"},
      {"MapTypeChanged", "[3]"},
      {"MapTypeChanged", longText},
      {"log", longText},
      {"log", "[]"},
      {"log", deep},
      {"log", "[1] trailing"},
      {"log", "not json"},
      {"log", ""},
      {"writeToLog", "[\"x\"]"},                       // the native name is not published
      {"toString", "[]"},
      {"SetTrack", "[\"[1]\",\"[2]\"]"},               // a command, not a callback
      {"", "[]"},
  };
  for (const auto& [name, args] : cases) {
    Recorder_t target;
    // An empty text marks a refusal. It differs from "[]", which is the answer to an accepted
    // position query that found nothing.
    EXPECT_EQ(cw::DispatchMapBridgeCall(target, name, args), "") << name << " " << args;
    // The arguments have to be checked before the target is called, since a refused call must
    // leave no record at all.
    EXPECT_TRUE(target.calls.empty()) << name << " " << args;
  }
}

TEST(MapBridge, TheClosestPositionAnswersAnArray) {
  Recorder_t target;
  EXPECT_EQ(cw::DispatchMapBridgeCall(target, "GetClosestPositionOnTrack", "[1,2]"), "[]");
  target.closest = std::pair<double, double>{47.123456789012345, -8.5};
  const std::string answer = cw::DispatchMapBridgeCall(target, "GetClosestPositionOnTrack", "[1,2]");
  Json::Value value;
  // The answer is parsed rather than compared as text, so the way its numbers are written may
  // change as long as their values do not.
  std::istringstream(answer) >> value;
  ASSERT_TRUE(value.isArray()) << answer;
  ASSERT_EQ(value.size(), 2u);
  // Exact equality is intended: an answer cut to six decimals would read back as 47.123457 and
  // fail.
  EXPECT_EQ(value[0].asDouble(), 47.123456789012345);
  EXPECT_EQ(value[1].asDouble(), -8.5);
}

TEST(MapBridge, CommandArgumentsAreJsonValues) {
  // Read back by an independent reader: texts with quotes, script and line breaks stay
  // texts; numbers keep all their digits.
  const std::wstring tricky = L"\"); alert(1); (\"\n</script>\u00e9\u2028";
  // The sum 0.1 + 0.2 is 0.30000000000000004, so writing fewer than 17 significant digits would
  // lose its value. JSON has no NaN, hence the null expected below.
  const std::string json = cw::EncodeMapCommandArguments({tricky, 0.1 + 0.2, true, std::nan(""), L"[ 1,2 ]"});
  Json::Value value;
  std::istringstream(json) >> value;
  ASSERT_TRUE(value.isArray()) << json;
  // The size has to be settled first, because indexing a non-const Json::Value past its end adds a
  // null element, and a missing fourth argument would then pass the isNull check.
  ASSERT_EQ(value.size(), 5u);
  EXPECT_EQ(value[0].asString(), "\"); alert(1); (\"\n</script>\xc3\xa9\xe2\x80\xa8");
  EXPECT_EQ(value[1].asDouble(), 0.1 + 0.2);
  // asBool also converts numbers, so isBool is needed to tell true from 1.
  EXPECT_TRUE(value[2].isBool() && value[2].asBool());
  EXPECT_TRUE(value[3].isNull());
  // Text that looks like an array stays a string with its inner spaces, and is not spliced in as a
  // nested array.
  EXPECT_EQ(value[4].asString(), "[ 1,2 ]");
  EXPECT_EQ(cw::EncodeMapCommandArguments({}), "[]");
}

}  // namespace cw_map_bridge_test
