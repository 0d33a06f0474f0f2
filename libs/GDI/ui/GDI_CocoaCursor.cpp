/*
 * Wraps a Qt cursor that copies of the wrapper share, and makes it the cursor of the whole
 * application. It is built from a given QCursor, a named picture or a stock shape. Set keeps at
 * most one override of its own, and nothing here takes it off again.
 */
#include "GDI_CocoaCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include <optional>
#include <string>

#include "BASE_Utf.h"
#include "FND_Bundle.h"

namespace gdi {

CocoaCursor_t::CocoaCursor_t(const QCursor& cursor) : mCursor(std::make_shared<const QCursor>(cursor)) {}

CocoaCursor_t::CocoaCursor_t(const std::wstring& name, Point_t hotSpot) {
  // The application's named images are the PNG pictures of the resources' "Images".
  const std::optional<std::string> path =
      fnd::Bundle_t::Main().PathForResource(base::string::ToUtf8(name), "png", "Images");
  const QPixmap picture = path ? QPixmap(QString::fromStdString(*path)) : QPixmap();
  // Covers both a name without a file and a file that Qt cannot load. The hot spot is ignored
  // then.
  if (picture.isNull()) {
    mCursor = std::make_shared<const QCursor>(Qt::ArrowCursor);
    return;
  }
  // The hot spot is cut to whole pixels: 7.9 becomes 7.
  mCursor = std::make_shared<const QCursor>(picture, static_cast<int>(hotSpot.x), static_cast<int>(hotSpot.y));
}

CocoaCursor_t::CocoaCursor_t(const CocoaCursor_t& other) = default;
CocoaCursor_t& CocoaCursor_t::operator=(const CocoaCursor_t& other) = default;

CocoaCursor_t::~CocoaCursor_t() { mCursor.reset(); }

void CocoaCursor_t::Set() const {
  if (!mCursor) return;
  // The application-wide cursor: one override, replaced by each later Set.
  if (QGuiApplication::overrideCursor()) {
    // Qt stacks override cursors, so setting another would need one more restore to get back.
    QGuiApplication::changeOverrideCursor(*mCursor);
  } else {
    QGuiApplication::setOverrideCursor(*mCursor);
  }
}

CocoaCursor_t CocoaCursor_t::OpenHandCursor() { return CocoaCursor_t(QCursor(Qt::OpenHandCursor)); }
CocoaCursor_t CocoaCursor_t::ClosedHandCursor() { return CocoaCursor_t(QCursor(Qt::ClosedHandCursor)); }
CocoaCursor_t CocoaCursor_t::PointingHandCursor() { return CocoaCursor_t(QCursor(Qt::PointingHandCursor)); }
CocoaCursor_t CocoaCursor_t::ArrowCursor() { return CocoaCursor_t(QCursor(Qt::ArrowCursor)); }

}  // namespace gdi
