/*
 * Keeps the process's single graphics factory in one function-local static that installing,
 * destroying and fetching all go through; making a bitmap fetches the factory first, so an install
 * has to come before it.
 */
#include "HUD_GraphicsFactory.h"

#include <exception>

#include "BASE_Exception.h"
#include "GRAPHICS_RenderIntf.h"

namespace hud {

namespace hud_graphicsfactory {
std::shared_ptr<graphics::FactoryIntf_t>& Holder() {
  static std::shared_ptr<graphics::FactoryIntf_t> holder;
  return holder;
}
}  // namespace hud_graphicsfactory

void InitializeGraphicsFactory(std::shared_ptr<graphics::FactoryIntf_t> factory) {
  hud_graphicsfactory::Holder() = std::move(factory);
}

void DestroyGraphicsFactory() { hud_graphicsfactory::Holder().reset(); }

graphics::FactoryIntf_t& GraphicsFactory() {
  auto& holder = hud_graphicsfactory::Holder();
  if (!holder) BASE_THROW(base::except::Exception_t, L"InitializeGraphicsFactory() needs to be called first.");
  return *holder;
}

std::unique_ptr<graphics::BitmapIntf_t> BitmapOfSize(double width, double height) {
  // Fetched outside the try, so a missing factory throws while a failed creation returns null.
  graphics::FactoryIntf_t& factory = GraphicsFactory();
  try {
    return factory.CreateBitmap(width, height);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace hud
