// A font described by family names in order of preference and a size in points.
#pragma once

#include "GRAPHICS_RenderIntf.h"

namespace graphics {

class Font_t : public FontIntf_t {
 public:
  Font_t(std::list<std::wstring> names, float pointSize) : mNames(std::move(names)), mPointSize(pointSize) {}
  Font_t(const Font_t&) = default;

  std::unique_ptr<FontIntf_t> Copy() const override { return std::make_unique<Font_t>(*this); }
  std::list<std::wstring> Names() const override { return mNames; }
  float PointSize() const override { return mPointSize; }

 private:
  std::list<std::wstring> mNames;
  float mPointSize;
};

}  // namespace graphics
