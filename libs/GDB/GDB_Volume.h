// The label of the map set of a geodata database, typed by hand or built from the names
// of its maps.
//
// Stream form: the label as String_t, then the auto-label flag as one byte.
#pragma once

#include <set>
#include <string>

#include "GDB_Map.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Volume_t {
 public:
  // A label set by hand or built from the maps keeps at most this many characters.
  static constexpr std::size_t gcMaxLabelLength = 50;

  Volume_t() = default;
  // The first 50 characters of the text; auto label off.
  explicit Volume_t(std::wstring const& label);

  std::wstring const& Label() const { return mLabel; }
  // The label becomes the first 50 characters of the text and auto label goes off.
  void Label(std::wstring const& label);
  bool IsAutoLabel() const { return mAutoLabel; }
  void SetAutoLabel(bool autoLabel) { mAutoLabel = autoLabel; }
  // With auto label on: the map names in the set's order, joined by ", ", added while the
  // label is shorter than 50 characters, then cut to 50. With it off: nothing changes.
  void AutoLabel(std::set<Map_t> const& maps);

  // The same label, character for character, and the same auto-label flag.
  bool operator==(Volume_t const& other) const = default;

  // Both fields change only when the stream is good after the last; a stored label is
  // taken as it is, whatever its length.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  std::wstring mLabel;
  bool mAutoLabel = false;
};

}  // namespace gdb
