// The classic gauge: rows of a background picture, a value text and an icon, one row for
// every kind of data that has a value at the current frame, drawn from one built-in gauge
// file. Kinds without a value get no row, so only the data the activity has is shown.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Path.h"
#include "HUD_Widget.h"

namespace hud {

class ClassicWidget_t : public Widget_t {
 public:
  using Kinds_t = std::vector<ValueDataType_t>;

  // The classic gauge of the built-in gauge file; problems become lines in `errors`.
  explicit ClassicWidget_t(std::wostream& errors);
  // The same read from another gauge file.
  ClassicWidget_t(const std::wstring& path, std::wostream& errors);
  ClassicWidget_t(const ClassicWidget_t& other);
  ~ClassicWidget_t() override;

  // <resources>/SpecialWidgets/Classic.cwg, built on first use.
  static const base::file::Path_t& ClassicWidgetFilePath();

  // Draws the rows of the kinds that have values, the last kind in the last row.
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  using Widget_t::Draw;
  std::unique_ptr<Widget_t> CloneWidget() const override;

  // The kinds the gauge can show, in the order of its text rows, each once.
  const Kinds_t& Kinds() const { return mKinds; }

 private:
  Kinds_t mKinds;
};

}  // namespace hud
