/*
 * Keeps a table cell's text, optional image and progress, and paints them in top-down coordinates.
 * setObjectValue fills the state from a structured value or a plain string. drawWithFrame splits
 * the frame into image and text parts, then paints the image, the track, the progress fill and the
 * text, in that order because each later layer of the text part covers the earlier one. The
 * geometry is worked out in functions that do not paint, so it can be had without a painter.
 */
#include "GUI_ProgressTextFieldCell.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <cmath>

#include "AK_Qt.h"

namespace gui_progress_text_field_cell {

QColor ToQColor(const GUIColor_t& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.alpha));
}

void FillVertical(QPainter& painter, const ak::Rect_t& r, const std::pair<GUIColor_t, GUIColor_t>& colours) {
  // At 90 degrees in the table's top-down space: the first colour at the top.
  QLinearGradient fill(0, r.MinY(), 0, r.MaxY());
  fill.setColorAt(0, ToQColor(colours.first));
  fill.setColorAt(1, ToQColor(colours.second));
  painter.fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), fill);
}

}  // namespace gui_progress_text_field_cell

// A missing progress keeps the previous percentage, while a missing image or name clears the old
// one. The size follows the resulting percentage: 99 is Small, 100 is Regular. A plain string
// replaces the text only and leaves image, progress and size as they were.
void GUIProgressTextFieldCell::setObjectValue(const Value_t& value) {
  if (const auto* dictionary = std::get_if<GUIProgressCellValue_t>(&value)) {
    if (dictionary->progress) mProgressPercentage = *dictionary->progress;
    mImage = dictionary->image;
    mControlSize = mProgressPercentage < 100 ? GUIControlSize_t::Small : GUIControlSize_t::Regular;
    mText = dictionary->name.value_or(std::wstring());
  } else if (const auto* text = std::get_if<std::wstring>(&value)) {
    mText = *text;
  }
}

GUIProgressTextFieldCell::Frames_t GUIProgressTextFieldCell::FramesFor(const ak::Rect_t& f,
                                                                      const std::optional<ak::Size_t>& imageSize) {
  // Without an image the text gets the whole frame.
  if (!imageSize) return Frames_t{std::nullopt, f};
  const double w = imageSize->width, h = imageSize->height;
  // Leaves 3 units on either side of the image and centres it vertically. A frame of (0, 0, 200,
  // 20) and a 16 × 16 image give an image frame of (3, 2, 16, 16) and a text frame of (22, 0, 178,
  // 20).
  return Frames_t{ak::MakeRect(f.origin.x + 3, f.origin.y + std::trunc((f.size.height - h) / 2), w, h),
                  ak::MakeRect(f.origin.x + 6 + w, f.origin.y, f.size.width - 6 - w, f.size.height)};
}

std::optional<ak::Size_t> GUIProgressTextFieldCell::imageSizeInPoints() const {
  if (!mImage) return std::nullopt;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Image pixels become points by the primary screen's ratio: 32 pixels at ratio 2 are 16 points.
  // Without a screen the ratio is 1.
  const double scale = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
  return ak::Size_t{mImage->width() / scale, mImage->height() / scale};
}

// A text frame 178 wide at 50 percent gives a fill 89 wide. The result stays inside the frame only
// for percentages from 0 to 100.
ak::Rect_t GUIProgressTextFieldCell::progressFillRect(const ak::Rect_t& textFrame) const {
  return ak::MakeRect(textFrame.origin.x, textFrame.origin.y, textFrame.size.width * mProgressPercentage / 100.0,
                      textFrame.size.height);
}

std::pair<GUIColor_t, GUIColor_t> GUIProgressTextFieldCell::TrackColors(bool darkBackground) {
  // Two equal colours make the gradient flat on dark backgrounds.
  if (darkBackground) return {GUIColor_t::White(0.1, 0.4), GUIColor_t::White(0.1, 0.4)};
  return {GUIColor_t::White(0.8, 0.8), GUIColor_t::White(1.0, 0.8)};
}

std::pair<GUIColor_t, GUIColor_t> GUIProgressTextFieldCell::FillColors() {
  return {GUIColor_t::RGB(0.65, 0.85, 1.0), GUIColor_t::RGB(0.23, 0.53, 0.9)};
}

void GUIProgressTextFieldCell::drawWithFrame(QPainter& painter, const ak::Rect_t& frame, bool darkBackground,
                                             bool drawsBackground, const GUIColor_t& backgroundColor) {
  using namespace gui_progress_text_field_cell;
  const Frames_t frames = FramesFor(frame, imageSizeInPoints());
  if (frames.imageFrame && mImage) {
    const ak::Rect_t& r = *frames.imageFrame;
    const QRectF target(r.origin.x, r.origin.y, r.size.width, r.size.height);
    // The background goes behind the image alone, and so shows through its transparent pixels.
    if (drawsBackground) painter.fillRect(target, ToQColor(backgroundColor));
    painter.drawImage(target, *mImage);  // upright in the top-down table
  }
  if (showsProgress()) {
    // The track spans the whole text frame, so it remains visible to the right of the fill.
    FillVertical(painter, frames.textFrame, TrackColors(darkBackground));
    FillVertical(painter, progressFillRect(frames.textFrame), FillColors());
  }
  const ak::Rect_t& t = frames.textFrame;
  // The pen and font set from here on stay on the caller's painter after the return.
  painter.setPen(darkBackground ? Qt::white : Qt::black);
  QFont font = painter.font();
  // Scales whatever font the painter has: 13 points become 11.
  if (mControlSize == GUIControlSize_t::Small) font.setPointSizeF(font.pointSizeF() * 11 / 13);
  painter.setFont(font);
  // Keeps the text 2 units off the left and right ends of its frame.
  const QRectF textRect(t.origin.x + 2, t.origin.y, t.size.width - 4, t.size.height);
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, ak::ToQString(mText));
}
