// Files and set-up shared by the designer's tests: gauge and template files written by
// the tests themselves, and the graphics factory the gauge engine draws through.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"

namespace dw_test {

// A 200 x 100 gauge of the speed kind with one text component.
inline const char* const cGaugeWithText = R"({
  "frame": {"x": 0, "y": 0, "width": 200, "height": 100},
  "supportedTypes": ["speed"],
  "components": [
    {"type": "text", "frame": {"x": 20, "y": 10, "width": 80, "height": 30}, "textValue": "Hello", "fontSize": 20, "fontFamily": "sans-serif"}
  ]
})";

inline const char* const cEmptyGauge = R"({"frame": {"x": 0, "y": 0, "width": 120, "height": 60}, "components": []})";

// A template with one built-in gauge.
inline const char* const cTemplateWithGauge = R"({
  "name": "Test",
  "widgets": [
    {"filename": "Speed.cwg", "origin": {"x": {"fromEdge": "min", "offset": 40}, "y": {"fromEdge": "min", "offset": 40}},
     "valueType": "speed"}
  ]
})";

inline std::string WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

// Installs the drawing factory for the test program's life.
class GraphicsEnvironment_t : public ::testing::Environment {
 public:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

// One for every test program that includes this header.
inline ::testing::Environment* const gGraphicsEnvironment =
    ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment_t);

}  // namespace dw_test
