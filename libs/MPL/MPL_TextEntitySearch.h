// A text entity of a map tile as the map layer hands it out: its whole text (the engine's
// chunks joined, in the tile's narrow encoding) and its kind.
#pragma once

#include <cstdint>
#include <string>

namespace mpl {

class TextEntity_t {
 public:
  std::string const& Text() const { return text; }
  std::string& Text() { return text; }
  void Text(std::string const& value) { text = value; }
  uint32_t Type() const { return type; }
  // Kinds 0 to 4; a larger kind raises the assertion.
  void Type(unsigned char kind);

 private:
  std::string text;
  uint32_t type = 0;
};

}  // namespace mpl
