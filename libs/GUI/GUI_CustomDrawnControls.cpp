/*
 * Implements a link button, a cell with an image beside its text, a rounded box and a split view
 * with gradient dividers, painted with QPainter. Apart from the cell, which draws into a painter
 * it is handed, each control is a plain object that creates a private Qt widget; the widget's
 * paint event reads colours and settings back from its owner, so the box's and link's colour
 * setters only store a value and request a repaint. Owner and widget can be destroyed in either
 * order: the owner watches the widget through a QPointer and clears the back pointers before
 * deleting it.
 */
#include "GUI_CustomDrawnControls.h"

#include <QCursor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStyleOptionButton>

#include <cmath>

#include "AK_Qt.h"
#include "WIN_Desktop.h"

namespace gui_custom_drawn_controls {

// The two overloads differ in scale: QColor's integer constructor takes channels from 0 to 255,
// while fromRgbF in the next one takes fractions from 0 to 1.
QColor ToQColor(const base::graphics::Color_t& c) { return QColor(c.r, c.g, c.b, c.a); }
QColor ToQColor(const GUIColor_t& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.alpha));
}
QRectF ToQRect(const ak::Rect_t& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

// A borderless button showing its title as an underlined link that wraps and is cut with an
// ellipsis on its last visible line.
class HyperlinkWidget : public QPushButton {
 public:
  HyperlinkWidget(GUIHyperlinkButton* owner, const QString& title, QWidget* parent)
      : QPushButton(title, parent), mOwner(owner) {
    setFlat(true);
    // The pointing hand over the whole of the button, whatever its size.
    setCursor(Qt::PointingHandCursor);
  }
  // Not owned; set to null by the owner's destructor, after which painting does nothing.
  GUIHyperlinkButton* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!mOwner) return;
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    // Set before the metrics are read, so that lines are counted and cut with the font that is
    // drawn.
    painter.setFont(underlined);
    painter.setPen(ToQColor(mOwner->titleColor(isDown())));
    // Whole lines that fit the height: 40 with a line height of 16 gives 2. A button lower than
    // one line still counts as 1, since 0 lines would leave no width for the text.
    const int lines = std::max(1, height() / painter.fontMetrics().height());
    // The text is cut as if it were one long line as wide as the visible lines together, for
    // example 2 lines of 120 as 240, and wrapped afterwards.
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() * lines);
    painter.drawText(rect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
};

}  // namespace gui_custom_drawn_controls

// ---- Hyperlink button ----

struct GUIHyperlinkButton::Impl_t {
  QPointer<gui_custom_drawn_controls::HyperlinkWidget> widget;
};

GUIHyperlinkButton::GUIHyperlinkButton(const std::wstring& title, QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new gui_custom_drawn_controls::HyperlinkWidget(this, ak::ToQString(title), parent);
  // With the widget as context object the connection ends when the widget is deleted. The
  // destructor deletes the widget, so the captured pointer is not called after this object is
  // gone.
  QObject::connect(mImpl->widget.data(), &QPushButton::clicked, mImpl->widget.data(), [this] { clicked(); });
}

void GUIHyperlinkButton::clicked() {
  // The address is read at the time of the click, so a change made after construction counts; an
  // empty one makes the click do nothing.
  if (!mUrlString.empty()) win::OpenLink(mUrlString);
}

GUIHyperlinkButton::~GUIHyperlinkButton() {
  // Skipped when a parent widget has already deleted the button, as the QPointer is null then.
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIHyperlinkButton::view() const { return mImpl->widget.data(); }

void GUIHyperlinkButton::setFontColor(const std::optional<Color_t>& color) {
  // An empty optional brings back the default link colour, which titleColor fills in when
  // painting.
  mFontColor = color;
  if (view()) view()->update();
}

void GUIHyperlinkButton::setHighlightFontColor(const std::optional<Color_t>& color) {
  mHighlightFontColor = color;
  if (view()) view()->update();
}

GUIHyperlinkButton::Color_t GUIHyperlinkButton::titleColor(bool highlighted) const {
  // A pressed button without a highlight colour of its own keeps the normal one.
  if (highlighted && mHighlightFontColor) return *mHighlightFontColor;
  return mFontColor.value_or(DefaultLinkColor());
}

// ---- Image and text cell ----

std::optional<ak::Size_t> GUIImageAndTextCell::imageSize() const {
  if (!mImage) return std::nullopt;
  // Divides the pixels by the image's device pixel ratio: 32 by 32 pixels at a ratio of 2 count as
  // 16 by 16 points.
  const QSizeF points = mImage->deviceIndependentSize();
  return ak::Size_t{points.width(), points.height()};
}

ak::Rect_t GUIImageAndTextCell::imageFrameForCellFrame(const ak::Rect_t& frame) const {
  const std::optional<ak::Size_t> size = imageSize();
  if (!size) return ak::Rect_t{};
  // Centred vertically and rounded up to a whole offset: an image 16 high in a frame 17 high
  // starts at 1, not 0.5. An image taller than the frame gets a negative offset, -2 for 20 in 16.
  return ak::MakeRect(frame.origin.x + 3, frame.origin.y + std::ceil((frame.size.height - size->height) / 2),
                      size->width, size->height);
}

ak::Rect_t GUIImageAndTextCell::editFrame(const ak::Rect_t& frame) const {
  const std::optional<ak::Size_t> size = imageSize();
  // An image 16 wide in a frame of 100 cuts 19 and leaves 81. The 3 is cut even without an image,
  // which is why textFrame and drawWithFrame call this only when there is one.
  const double cut = 3 + (size ? size->width : 0);
  return ak::MakeRect(frame.origin.x + cut, frame.origin.y, frame.size.width - cut, frame.size.height);
}

ak::Rect_t GUIImageAndTextCell::textFrame(const ak::Rect_t& frame, bool inOutlineView) const {
  ak::Rect_t text = mImage ? editFrame(frame) : frame;
  // Moves the origin and leaves the size as it is.
  text.origin.x += 2;
  if (inOutlineView) text.origin.y += 2;  // down in the outline's top-down space
  return text;
}

ak::Size_t GUIImageAndTextCell::cellSize(const ak::Size_t& textSize) const {
  const std::optional<ak::Size_t> size = imageSize();
  // Adds the same 3 plus image width that editFrame takes off: a text of 50 by 14 with an image 16
  // wide needs 69 by 14. The height is the text's alone, so a taller image does not raise it.
  return ak::Size_t{textSize.width + 3 + (size ? size->width : 0), textSize.height};
}

void GUIImageAndTextCell::drawWithFrame(QPainter& painter, const ak::Rect_t& frame, bool inOutlineView,
                                        bool drawsBackground, const GUIColor_t& backgroundColor) const {
  using namespace gui_custom_drawn_controls;
  if (const std::optional<ak::Size_t> size = imageSize()) {
    // The image's part: 3 + image width points split off the left of the frame.
    const ak::Rect_t part = ak::MakeRect(frame.origin.x, frame.origin.y, 3 + size->width, frame.size.height);
    // This part ends exactly where editFrame begins, so the two background fills do not overlap
    // and a translucent colour is not laid on twice.
    if (drawsBackground) painter.fillRect(ToQRect(part), ToQColor(backgroundColor));
    // Opacity and composition mode are set for the image alone; the restore gives the text back
    // the caller's values.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    // Drawn from its top-left corner, so it stands upright in the view's top-down space.
    painter.drawImage(QRectF(part.origin.x + 3, part.origin.y, size->width, size->height), *mImage);
    painter.restore();
  }
  // The text's part gets the background as any text cell's does, within the cell's frame.
  if (drawsBackground) painter.fillRect(ToQRect(mImage ? editFrame(frame) : frame), ToQColor(backgroundColor));
  const ak::Rect_t text = textFrame(frame, inOutlineView);
  // No pen or font is set here, so the text takes those the caller left on the painter.
  painter.drawText(ToQRect(text), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ak::ToQString(mText));
}

// ---- Rounded box ----

class GUIRoundedRectWidget : public QWidget {
 public:
  GUIRoundedRectWidget(GUIRoundedRectBox* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}
  // Not owned; the box clears it before deleting this widget.
  GUIRoundedRectBox* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    using gui_custom_drawn_controls::ToQColor;
    if (!mOwner) return;
    QPainter painter(this);
    const double radius = static_cast<double>(mOwner->cornerRadius());
    // Square corners are drawn without smoothing, so that straight edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    QPainterPath box;
    // The half-point inset centres the 1-wide border on whole pixels: at a width of 100 the
    // outline runs from 0.5 to 99.5, and its stroke covers 0 to 1 and 99 to 100.
    box.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), radius, radius);
    painter.fillPath(box, ToQColor(mOwner->fillColor()));
    // Stroked after the fill, which would otherwise cover the inner half of the border.
    painter.strokePath(box, QPen(ToQColor(mOwner->borderColor()), 1));
  }
};

struct GUIRoundedRectBox::Impl_t {
  QPointer<GUIRoundedRectWidget> widget;
};

GUIRoundedRectBox::GUIRoundedRectBox(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUIRoundedRectWidget(this, parent);
  // The paint event leaves the corners outside the curve untouched, so the widget must not fill
  // them with a background of its own.
  mImpl->widget->setAttribute(Qt::WA_TranslucentBackground);
}

GUIRoundedRectBox::~GUIRoundedRectBox() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIRoundedRectBox::view() const { return mImpl->widget.data(); }

void GUIRoundedRectBox::setCornerRadius(long radius) {
  mCornerRadius = radius;
  // The paint event reads the radius from this object, so asking for a repaint is enough. The view
  // is null once a parent has deleted it.
  if (view()) view()->update();
}

void GUIRoundedRectBox::setFillColor(const Color_t& color) {
  mFillColor = color;
  if (view()) view()->update();
}

void GUIRoundedRectBox::setBorderColor(const Color_t& color) {
  mBorderColor = color;
  if (view()) view()->update();
}

// ---- Gradient split view ----

namespace gui_custom_drawn_controls {

class GradientHandle : public QSplitterHandle {
 public:
  GradientHandle(Qt::Orientation orientation, QSplitter* parent, GUIGradientSplitView* owner)
      : QSplitterHandle(orientation, parent), mOwner(owner) {}
  // A copy of the splitter's owner pointer, so the split view's destructor has to clear it in each
  // handle separately.
  GUIGradientSplitView* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!mOwner) return;
    QPainter painter(this);
    mOwner->drawDividerInRect(painter, ak::MakeRect(0, 0, width(), height()));
  }
};

class GradientSplitter : public QSplitter {
 public:
  GradientSplitter(Qt::Orientation orientation, QWidget* parent, GUIGradientSplitView* owner)
      : QSplitter(orientation, parent), mOwner(owner) {}
  GUIGradientSplitView* mOwner;

 protected:
  // QSplitter calls this as panes are inserted, so a handle made long after construction still
  // learns its owner. The splitter is its parent and deletes it.
  QSplitterHandle* createHandle() override { return new GradientHandle(orientation(), this, mOwner); }
};

}  // namespace gui_custom_drawn_controls

struct GUIGradientSplitView::Impl_t {
  QPointer<gui_custom_drawn_controls::GradientSplitter> splitter;
};

GUIGradientSplitView::GUIGradientSplitView(bool vertical, QWidget* parent)
    : mImpl(std::make_unique<Impl_t>()), mVertical(vertical) {
  mImpl->splitter =
      new gui_custom_drawn_controls::GradientSplitter(vertical ? Qt::Horizontal : Qt::Vertical, parent, this);
  mImpl->splitter->setHandleWidth(static_cast<int>(mThickness));
}

GUIGradientSplitView::~GUIGradientSplitView() {
  if (mImpl->splitter) {
    for (int i = 0; i < mImpl->splitter->count(); ++i) {
      // GradientHandle has no Q_OBJECT macro, so qobject_cast cannot be used to recognise it.
      if (auto* handle = dynamic_cast<gui_custom_drawn_controls::GradientHandle*>(mImpl->splitter->handle(i))) {
        handle->mOwner = nullptr;
      }
    }
    mImpl->splitter->mOwner = nullptr;
    // The back pointers are cleared first, so a handle or splitter still at work during the
    // deletion finds no owner.
    delete mImpl->splitter.data();
  }
}

QSplitter* GUIGradientSplitView::splitter() const { return mImpl->splitter.data(); }

void GUIGradientSplitView::setDividerThickness(double thickness) {
  mThickness = thickness;
  // Qt takes whole widths, so 2.5 becomes 3 for the handle, while mThickness keeps 2.5 for the
  // dimple's size.
  if (mImpl->splitter) mImpl->splitter->setHandleWidth(static_cast<int>(std::lround(thickness)));
}

GUIGradientSplitView::DividerLayout_t GUIGradientSplitView::dividerLayout(const ak::Rect_t& r) const {
  // The dimple is half as wide as the divider is thick.
  const double d = mThickness / 2;
  DividerLayout_t layout;
  layout.gradientRect = r;
  if (mVertical) {
    layout.angle = 0;
    // For a thickness of 10 and a rectangle of 10 by 200 at 0, 0, d is 5 and the dimple lies at 2,
    // 97: the floor keeps 2.5 and 97.5 on whole points.
    layout.dimpleRect = ak::MakeRect(r.origin.x + std::floor((r.size.width - d) / 2),
                                     std::floor(r.size.height / 2 - d / 2), d, d);
    // Gives up one point on each long side, where the border colour painted underneath stays
    // visible as a line.
    if (insetGradient) layout.gradientRect = ak::MakeRect(r.origin.x + 1, r.origin.y, r.size.width - 2, r.size.height);
  } else {
    layout.angle = 90;
    layout.dimpleRect = ak::MakeRect(std::floor(r.size.width / 2 - d / 2),
                                     r.origin.y + std::floor((r.size.height - d) / 2), d, d);
    // The same inset turned by 90 degrees: the lines run along the top and bottom.
    if (insetGradient) layout.gradientRect = ak::MakeRect(r.origin.x, r.origin.y + 1, r.size.width, r.size.height - 2);
  }
  return layout;
}

void GUIGradientSplitView::drawDividerInRect(QPainter& painter, const ak::Rect_t& r) {
  using namespace gui_custom_drawn_controls;
  // The two colours are taken over at the first drawing and reused from then on, so changing them
  // later has no effect while mGradient is set.
  if (!mGradient) mGradient = std::make_pair(gradientStartColor, gradientEndColor);
  const DividerLayout_t layout = dividerLayout(r);
  // Must come before the gradient, which then covers all but the two border lines.
  if (insetGradient) painter.fillRect(ToQRect(r), ToQColor(borderColor));
  const QRectF g = ToQRect(layout.gradientRect);
  // 0 degrees runs left to right; 90 degrees bottom to top (the top of this top-down space
  // is the smaller y).
  QLinearGradient fill = layout.angle == 0 ? QLinearGradient(g.left(), 0, g.right(), 0)
                                           : QLinearGradient(0, g.bottom(), 0, g.top());
  fill.setColorAt(0, ToQColor(mGradient->first));
  fill.setColorAt(1, ToQColor(mGradient->second));
  painter.fillRect(g, fill);
  if (drawDimple) {
    const QRectF dimple = ToQRect(layout.dimpleRect);
    // Confines the clip and the smoothing to the dimple; without the restore, later drawing with
    // this painter would be cut to the circle.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(dimple);
    painter.setClipPath(circle);
    // Runs from the bottom up, from grey 0.5 to the lighter 0.8 at the top. The fill is a
    // rectangle, and the clip path makes it round.
    QLinearGradient shade(0, dimple.bottom(), 0, dimple.top());
    shade.setColorAt(0, ToQColor(GUIColor_t::White(0.5, 0.8)));
    shade.setColorAt(1, ToQColor(GUIColor_t::White(0.8, 0.8)));
    painter.fillRect(dimple, shade);
    painter.restore();
  }
}
