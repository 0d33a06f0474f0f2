// A mouse cursor of the drawing layer, shared between copies.
#pragma once

#include <memory>
#include <string>

#include "GDI_Geometry.h"

class QCursor;

namespace gdi {

class CocoaCursor_t {
 public:
  // Holds (a share of) the cursor.
  explicit CocoaCursor_t(const QCursor& cursor);
  // A cursor of the application's image of the name (the PNG "Images/<name>.png" of the
  // resources) with the hot spot; without such an image, the arrow.
  CocoaCursor_t(const std::wstring& name, Point_t hotSpot);
  CocoaCursor_t(const CocoaCursor_t& other);
  CocoaCursor_t& operator=(const CocoaCursor_t& other);
  ~CocoaCursor_t();

  // Makes the cursor the application's current one.
  void Set() const;
  const QCursor* GetCursor() const { return mCursor.get(); }

  static CocoaCursor_t OpenHandCursor();
  static CocoaCursor_t ClosedHandCursor();
  static CocoaCursor_t PointingHandCursor();
  static CocoaCursor_t ArrowCursor();

 private:
  std::shared_ptr<const QCursor> mCursor;
};

}  // namespace gdi
