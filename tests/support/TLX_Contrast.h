// The contrast of text to its background in a picture of a control, as the readability
// rules of the web measure it: the ratio of the relative luminances (plus 0.05) of the
// lighter and the darker colour, from 1 (none) to 21 (black on white). The background is
// the most common colour of the region; the text is the region's colour farthest from it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <map>

namespace tlx::test {

inline double RelativeLuminance(const QColor& color) {
  const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

inline double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text's contrast in the region of the picture (see above); 1 for an empty region.
inline double TextContrast(const QImage& picture, const QRect& region) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const QRect area = region.intersected(image.rect());
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  if (counts.empty()) return 1;
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  double best = 1;
  for (const auto& [color, count] : counts) best = std::max(best, ContrastRatio(QColor(color), QColor(background)));
  return best;
}

}  // namespace tlx::test
