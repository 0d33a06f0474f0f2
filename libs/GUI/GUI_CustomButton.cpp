/*
 * Draws dark-styled buttons and pop-up buttons with QPainter, leaving the bezel to a
 * GUIButtonRenderer owned by each cell. GUICustomButton ties a cell to a QPushButton subclass:
 * Qt's paint event goes through the owner to the cell's drawWithFrame, and Qt's size query goes
 * through the owner's intrinsicContentSize back to the push button's natural size. The widget and
 * its owner point at each other, and either may go first, so the owner holds a QPointer and clears
 * the widget's back pointer before deleting it. The dark variants differ from the plain cells in
 * renderer settings and, for the back button, in title position and width.
 */
#include "GUI_CustomButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include "AK_Qt.h"

namespace gui_custom_button {

QColor ToQColor(const GUIColor_t& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.alpha));
}

QRectF ToQRect(const ak::Rect_t& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

void DrawTitle(QPainter& painter, const ak::Rect_t& frame, const std::wstring& title, const GUIColor_t& colour) {
  painter.setPen(ToQColor(colour));
  painter.drawText(ToQRect(frame), Qt::AlignCenter, ak::ToQString(title));
}

}  // namespace gui_custom_button

// Later code dereferences the renderer without a test, so a cell starts with one and
// setButtonRenderer must not be given null.
GUICustomButtonCell::GUICustomButtonCell() : mButtonRenderer(std::make_unique<GUIButtonRenderer>()) {}
GUICustomButtonCell::~GUICustomButtonCell() = default;

GUIColor_t GUICustomButtonCell::titleColor(bool enabled) const {
  return enabled ? mButtonRenderer->textColor() : DarkGray();
}

ak::Rect_t GUICustomButtonCell::titleFrame(const ak::Rect_t& frame, GUIControlSize_t size) const {
  ak::Rect_t result = frame;
  // In the top-down space a smaller y is higher: a frame at y 0 gives a title frame at y -1 of the
  // same height.
  if (size == GUIControlSize_t::Regular) result.origin.y -= 1;
  return result;
}

ak::Rect_t GUICustomButtonCell::imageFrame(const ak::Rect_t& frame) const {
  return ak::MakeRect(frame.origin.x, frame.origin.y + 0.5, frame.size.width, frame.size.height);
}

void GUICustomButtonCell::drawWithFrame(QPainter& painter, const ak::Rect_t& frame, const std::wstring& title,
                                        bool enabled, bool highlighted, GUIControlSize_t size) {
  // Keeps changes that the bezel makes to pen, brush or clip from reaching the title.
  painter.save();
  mButtonRenderer->drawBezelWithFrame(painter, frame, true, enabled, highlighted);
  painter.restore();
  // titleFrame is virtual, so a back button's shifted title comes through this same call.
  gui_custom_button::DrawTitle(painter, titleFrame(frame, size), title, titleColor(enabled));
}

// Changes the renderer it is given, not the cell; a renderer installed later with
// setButtonRenderer starts without these values.
void GUIApplyDarkPreset(GUIButtonRenderer& renderer, bool backButton) {
  renderer.setStartColor(GUIColor_t::White(0.29));
  renderer.setEndColor(GUIColor_t::White(0.15));
  renderer.setCornerRadius(3.0);
  renderer.setTextColor(GUIColor_t::White(0.9));
  renderer.setBorderColor(GUIColor_t::White(0));
  renderer.setIsBackButton(backButton);
}

// The base constructor has already created the renderer that is changed here.
GUIDarkButtonCell::GUIDarkButtonCell() { GUIApplyDarkPreset(*mButtonRenderer, false); }

GUIDarkBackButtonCell::GUIDarkBackButtonCell() { GUIApplyDarkPreset(*mButtonRenderer, true); }

ak::Rect_t GUIDarkBackButtonCell::titleFrame(const ak::Rect_t& frame, GUIControlSize_t size) const {
  ak::Rect_t result = GUICustomButtonCell::titleFrame(frame, size);
  // Added to the base result: a regular-size frame at 0, 0 gives a title frame at 3, -1. The width
  // stays, so the centred title moves by the full 3.
  result.origin.x += 3;
  return result;
}

ak::Size_t GUIDarkBackButtonCell::cellSize(const ak::Size_t& platformSize) const {
  // Applied before GUICustomButton adds its own padding: a natural width of 60 becomes 74 here and
  // 94 for a regular button without a set padding.
  return ak::Size_t{platformSize.width + 14, platformSize.height};
}

// ---- Pop-up cells ----

GUICustomPopUpButtonCell::GUICustomPopUpButtonCell() : mButtonRenderer(std::make_unique<GUIButtonRenderer>()) {}
GUICustomPopUpButtonCell::~GUICustomPopUpButtonCell() = default;

GUIColor_t GUICustomPopUpButtonCell::titleColor(bool enabled) const {
  return enabled ? mButtonRenderer->textColor() : GUICustomButtonCell::DarkGray();
}

ak::Rect_t GUICustomPopUpButtonCell::BezelFrame(const ak::Rect_t& frame) {
  // A frame of 100 by 20 at 0, 0 gives 98 by 18 at 1, 1.
  return ak::MakeRect(frame.origin.x + 1, frame.origin.y + 1, frame.size.width - 2, frame.size.height - 2);
}

std::vector<GUICustomPopUpButtonCell::Triangle_t> GUICustomPopUpButtonCell::Arrows(const ak::Rect_t& frame,
                                                                                    bool pullsDown) {
  const double r = frame.origin.x + frame.size.width;
  const double m = frame.origin.y + frame.size.height / 2;
  // For a frame of 100 by 20 at 0, 0, r is 100 and m is 10, so the corners are (85, 8), (93, 8)
  // and the tip (89, 13), below them because y grows downwards.
  if (pullsDown) return {Triangle_t{{{r - 15, m - 2}, {r - 7, m - 2}, {r - 11, m + 3}}}};
  // In the same frame the lower triangle has its base at y 12 and its tip at 16, the upper one its
  // base at 8 and its tip at 4, which leaves a gap of 4 around the middle.
  return {Triangle_t{{{r - 12, m + 2}, {r - 7, m + 2}, {r - 9.5, m + 6}}},
          Triangle_t{{{r - 12, m - 2}, {r - 7, m - 2}, {r - 9.5, m - 6}}}};
}

void GUICustomPopUpButtonCell::drawWithFrame(QPainter& painter, const ak::Rect_t& frame, const std::wstring& title,
                                             bool enabled, bool highlighted, bool pullsDown) {
  using gui_custom_button::ToQColor;
  painter.save();
  mButtonRenderer->drawBezelWithFrame(painter, BezelFrame(frame), true, enabled, highlighted);
  painter.restore();
  // Shared by arrows and title, so a disabled control greys both.
  const QColor colour = ToQColor(titleColor(enabled));
  for (const Triangle_t& triangle : Arrows(frame, pullsDown)) {
    QPainterPath path;
    path.moveTo(triangle[0].x, triangle[0].y);
    path.lineTo(triangle[1].x, triangle[1].y);
    path.lineTo(triangle[2].x, triangle[2].y);
    path.closeSubpath();
    painter.fillPath(path, colour);
  }
  ak::Rect_t titleFrame = frame;
  titleFrame.origin.x += 8;
  // Keeps 8 free on the left and 18 on the right for the arrows. In a frame 100 wide the title
  // ends at 82, left of the pull-down arrow at 85 and the pop-up arrows at 88.
  titleFrame.size.width -= 8 + 18;
  painter.setPen(colour);
  painter.drawText(gui_custom_button::ToQRect(titleFrame), Qt::AlignLeft | Qt::AlignVCenter, ak::ToQString(title));
}

GUIDarkPopUpButtonCell::GUIDarkPopUpButtonCell() { GUIApplyDarkPreset(*mButtonRenderer, false); }

// ---- The button ----

class GUICustomButtonWidget : public QPushButton {
 public:
  GUICustomButtonWidget(GUICustomButton* owner, const QString& title, QWidget* parent)
      : QPushButton(title, parent), mOwner(owner) {}
  // Not owned; the owner sets it to null before it deletes this widget, and the methods below test
  // it.
  GUICustomButton* mOwner;

  QSize sizeHint() const override {
    if (!mOwner) return QPushButton::sizeHint();
    const ak::Size_t size = mOwner->intrinsicContentSize();
    // Adding 0.5 before the cast rounds to the nearest whole number: 74.5 becomes 75.
    return QSize(static_cast<int>(size.width + 0.5), static_cast<int>(size.height + 0.5));
  }
  // Bypasses the override above. The owner's platformSize must use this one, since calling
  // sizeHint there would lead back to intrinsicContentSize and recurse without end.
  QSize platformSizeHint() const { return QPushButton::sizeHint(); }

 protected:
  // QPushButton's own painting is not called, so the look comes from the cell alone.
  void paintEvent(QPaintEvent*) override {
    if (!mOwner) return;
    QPainter painter(this);
    mOwner->cell().drawWithFrame(painter, ak::MakeRect(0, 0, width(), height()), ak::ToWString(text()), isEnabled(),
                                 isDown(), mOwner->controlSize());
  }
};

struct GUICustomButton::Impl_t {
  // Becomes null by itself when a parent widget deletes the button first.
  QPointer<GUICustomButtonWidget> widget;
};

GUICustomButton::GUICustomButton(std::unique_ptr<GUICustomButtonCell> cell, const std::wstring& title, QWidget* parent)
    : mImpl(std::make_unique<Impl_t>()), mCell(cell ? std::move(cell) : std::make_unique<GUICustomButtonCell>()) {
  // Created in the body, when mImpl and mCell already exist, because the widget reaches them
  // through the owner.
  mImpl->widget = new GUICustomButtonWidget(this, ak::ToQString(title), parent);
}

GUICustomButton::~GUICustomButton() {
  // Null here means that the parent has already deleted the widget, and a second delete must not
  // happen.
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUICustomButton::view() const { return mImpl->widget.data(); }

ak::Size_t GUICustomButton::platformSize() const {
  // Without a widget the cell is given QSize's default of -1 by -1.
  const QSize size = mImpl->widget ? mImpl->widget->platformSizeHint() : QSize();
  return mCell->cellSize(ak::Size_t{static_cast<double>(size.width()), static_cast<double>(size.height())});
}

ak::Size_t GUICustomButton::intrinsicContentSize() const {
  ak::Size_t size = platformSize();
  // A set padding replaces the default for the control size, even when it is 0. It is the total
  // for both sides, not an amount per side.
  if (mWidthPadding) {
    size.width += *mWidthPadding;
  } else if (mControlSize == GUIControlSize_t::Regular) {
    size.width += 20;
  } else if (mControlSize == GUIControlSize_t::Small) {
    size.width += 10;
  }
  return size;
}
