#include "MAP_Scale.h"

#include "BASE_Exception.h"

namespace map {

void Scale_t::SetPixelScale(double pixelScale) {
  mPixelScale = pixelScale;
  // A copy, so that a listener may remove itself while it is told.
  std::set<ScaleListener_t*> const listeners = mListeners;
  for (ScaleListener_t* listener : listeners) listener->ScaleUpdated();
}

void Scale_t::ScreenSizeChanged() const {
  std::set<ScaleListener_t*> const listeners = mListeners;
  for (ScaleListener_t* listener : listeners) listener->ScreenSizeChanged();
}

void Scale_t::AddListener(ScaleListener_t* listener) const {
  BASE_ASSERT(listener != nullptr);
  mListeners.insert(listener);
}

void Scale_t::RemoveListener(ScaleListener_t* listener) const { mListeners.erase(listener); }

}  // namespace map
