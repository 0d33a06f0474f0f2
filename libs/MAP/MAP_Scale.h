// The view scale that the map style caches follow: the pixel scale of a map view (the
// position units, semicircles, that one screen pixel spans; larger is coarser) and the
// listeners told when it or the screen size changes.
#pragma once

#include <set>

namespace map {

class ScaleListener_t {
 public:
  virtual ~ScaleListener_t() = default;
  virtual void ScreenSizeChanged() = 0;
  virtual void ScaleUpdated() = 0;
  virtual void ScaleInitialized() {}
};

class Scale_t {
 public:
  explicit Scale_t(double pixelScale) : mPixelScale(pixelScale) {}
  Scale_t(Scale_t const&) = delete;
  Scale_t& operator=(Scale_t const&) = delete;

  double PixelScale() const { return mPixelScale; }
  // Sets the pixel scale and calls ScaleUpdated() on every listener, even when it is the same.
  void SetPixelScale(double pixelScale);
  // Calls ScreenSizeChanged() on every listener.
  void ScreenSizeChanged() const;

  void AddListener(ScaleListener_t* listener) const;
  void RemoveListener(ScaleListener_t* listener) const;

 private:
  double mPixelScale;
  mutable std::set<ScaleListener_t*> mListeners;
};

}  // namespace map
