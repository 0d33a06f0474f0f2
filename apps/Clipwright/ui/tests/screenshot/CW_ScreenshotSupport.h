// What the editor's screenshot programs share: the check that the toolkit runs on the X
// server, and the count of colours that tells a window that has drawn from a blank one.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <set>

namespace cw_screenshot_support {

// True when the application object runs on the X server; else says on which platform it
// runs instead (a grab there would give no picture of the window).
inline bool OnXServer() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return true;
  std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
  return false;
}

// The number of distinct colours of the picture's pixels at every `step`-th column of every
// `step`-th row.
inline int DistinctColours(const QImage& image, int step = 2) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += step) {
    for (int x = 0; x < image.width(); x += step) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

}  // namespace cw_screenshot_support
