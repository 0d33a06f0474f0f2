#include "GDI_CocoaView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <memory>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GDI_CocoaCursor.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Shape.h"
#include "GDI_SmartGuards.h"

namespace gdi {

namespace gdi_cocoa_view {

const char* const gcOverlayName = "gdiTemporaryShapes";

// The drawing surface of a view without a widget: no pixels (one per thread, the main
// thread being the only one that uses views).
cg::Context_t& NoSurface() {
  thread_local cg::Image_t none;
  thread_local cg::Context_t context(none);
  return context;
}

// A transparent child over the whole view that shows what was drawn into its surface.
// It takes no mouse events and lies above the view's own content.
class Overlay_t : public QWidget {
 public:
  explicit Overlay_t(QWidget* view) : QWidget(view) {
    setObjectName(QLatin1String(gcOverlayName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    Fit();
    show();
    raise();
  }

  // The surface, made anew (empty) when the view's size or pixel ratio changed.
  cg::Context_t& Context() {
    Fit();
    return *mContext;
  }
  void Clear() {
    mImage.fill(Qt::transparent);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), mImage);
  }

 private:
  void Fit() {
    QWidget* view = parentWidget();
    const double ratio = view->devicePixelRatioF();
    const QSize size = view->size();
    if (mContext && size == mSize && ratio == mRatio) return;
    mContext.reset();
    mSize = size;
    mRatio = ratio;
    setGeometry(view->rect());
    const int width = static_cast<int>(std::ceil(size.width() * ratio));
    const int height = static_cast<int>(std::ceil(size.height() * ratio));
    mImage = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    mImage.fill(Qt::transparent);
    mImage.setDevicePixelRatio(ratio);
    // The drawing layer's pixels are Qt's premultiplied ARGB32 words: no copy between.
    mPixels = mImage.isNull() ? cg::Image_t()
                              : cg::Image_t::Wrap(mImage.bits(), width, height, static_cast<int>(mImage.bytesPerLine()));
    mContext = std::make_unique<cg::Context_t>(mPixels);
    // Y-up in widget units, the origin at the bottom-left corner, as views draw.
    mContext->Translate(0, height);
    mContext->Scale(ratio, -ratio);
  }

  QSize mSize;
  double mRatio = 0;
  QImage mImage;
  cg::Image_t mPixels;
  std::unique_ptr<cg::Context_t> mContext;
};

// Brings the surface back to the depth of saved states it had when made: the surface
// outlives each drawing, so a shape that saved a state and failed must not leave it.
class DepthGuard_t {
 public:
  explicit DepthGuard_t(cg::Context_t& context) : mContext(context), mDepth(context.SaveDepth()) {}
  ~DepthGuard_t() {
    while (mContext.SaveDepth() > mDepth) mContext.Restore();
  }
  DepthGuard_t(const DepthGuard_t&) = delete;
  DepthGuard_t& operator=(const DepthGuard_t&) = delete;

 private:
  cg::Context_t& mContext;
  int mDepth;
};

Overlay_t* FindOverlay(QWidget* view) {
  return dynamic_cast<Overlay_t*>(
      view->findChild<QWidget*>(QLatin1String(gcOverlayName), Qt::FindDirectChildrenOnly));
}

Overlay_t& OverlayOf(QWidget* view) {
  Overlay_t* overlay = FindOverlay(view);
  return overlay ? *overlay : *new Overlay_t(view);  // owned by the view
}

Size_t SizeOf(const CocoaView_t* view) {
  if (!view || !view->View()) return Size_t(0, 0);
  return Size_t(view->View()->width(), view->View()->height());
}

}  // namespace gdi_cocoa_view

CocoaView_t::CocoaView_t(QWidget* view) : mView(view) {}

CocoaView_t::~CocoaView_t() = default;

void CocoaView_t::GetClientRect(Rect_t* out) const {
  if (!out || !mView) return;
  *out = Rect_t(0, 0, mView->width(), mView->height());
}

void CocoaView_t::Invalidate() const {
  if (!mView) return;
  if (gdi_cocoa_view::Overlay_t* overlay = gdi_cocoa_view::FindOverlay(mView)) overlay->Clear();
  mView->update();
}

cg::Context_t& CocoaView_t::getContext() const {
  if (!mView) return gdi_cocoa_view::NoSurface();
  return gdi_cocoa_view::OverlayOf(mView).Context();
}

void CocoaView_t::SetCursor(const CocoaCursor_t& cursor) {
  if (mView && cursor.GetCursor()) mView->setCursor(*cursor.GetCursor());
}

void CocoaView_t::DrawTemporaryShapes(const std::vector<ShapeIntf_t*>& shapes) const {
  CocoaView_t view(mView);
  CoreGraphicsContext_t context(&view);
  const gdi_cocoa_view::DepthGuard_t depth(context.NativeContext());
  const SmartCGState_t state(context.NativeContext());
  // The surface's own space is the view's (origin at its bottom-left corner), so no
  // translation from window to view coordinates is needed here.
  Rect_t bounds;
  GetClientRect(&bounds);
  {
    const SmartClip_t clip(context, bounds);
    for (size_t i = 0; i < shapes.size(); ++i) shapes[i]->Draw(context);
  }
  if (mView) gdi_cocoa_view::OverlayOf(mView).update();
}

CoreGraphicsContext_t::CoreGraphicsContext_t(CocoaView_t* view)
    : CoreGraphicsContext_t(view ? view->getContext() : gdi_cocoa_view::NoSurface(), gdi_cocoa_view::SizeOf(view),
                            false) {}

}  // namespace gdi
