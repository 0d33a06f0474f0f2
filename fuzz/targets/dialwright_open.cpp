// A file opened in the gauge designer's live preview: the bytes written as a file whose
// extension the first byte chooses (".cwg", ".cwt" or another), opened as a gauge or a
// template, given the demonstration values (an ordinary range, an empty one, a zero pace)
// and drawn once into a bitmap at its own size and once scaled to fit. A view or an error
// text, never a crash; a gauge or template extension always gives a view or an error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CG_Context.h"
#include "CG_Image.h"
#include "DW_AppUtilities.h"
#include "DW_DemoValues.h"
#include "DW_PreviewDrawing.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_View.h"
#include "MEASUREMENT_Units.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static const bool installed = [] {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    return true;
  }();
  (void)installed;
  if (size < 1) return 0;
  const tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  const char* extensions[] = {".cwg", ".cwt", ".json"};
  const std::string extension = extensions[data[0] % 3];
  const std::string path = (scratch / ("opened" + extension)).string();
  tlx::fuzz::WriteFile(path, data + 1, size - 1);

  std::string error;
  const std::unique_ptr<hud::View_t> view = app::OlyViewFromFile(path, error);
  if (extension != ".json") tlx::fuzz::Check(view != nullptr || !error.empty(), "a view or an error text");
  if (!view) return 0;
  const int pace = 3;
  for (const app::SimulatorInput_t input : {app::SimulatorInput_t{0, 10, 5, 0}, app::SimulatorInput_t{2, 2, 0, pace}}) {
    app::UpdateDemoValues(view.get(), input, measurement::Units());
    for (const bool scale : {false, true}) {
      cg::Image_t bitmap(160, 90);
      cg::Context_t context(bitmap);
      app::DrawPreview(context, *view, nullptr, scale, base::graphics::Size_t(160, 90));
    }
  }
  return 0;
}
