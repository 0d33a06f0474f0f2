// render-selftest OUTPUT.png: draws one of each primitive and writes the picture as a PNG,
// to look at after a change to the drawing layer (and to refresh the golden picture the
// renderer's tests compare with, libs/graphics/tests/data/render-selftest.png).
#include <cstdio>
#include <string>
#include <vector>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_AtomicFile.h"
#include "GRAPHICS_Selftest.h"
#include "TLX_ProgramArguments.h"

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "render-selftest",
      "usage: render-selftest OUTPUT.png\n"
      "Draws one of each drawing primitive (rectangles, paths, a clip, transformed states, a bitmap,\n"
      "a layer and labels) and writes the picture as OUTPUT.png, to compare with\n"
      "libs/graphics/tests/data/render-selftest.png.\n",
      1, 1);
  cg::Image_t image(graphics::kSelftestWidth, graphics::kSelftestHeight);
  graphics::DrawSelftest(image);
  const std::vector<uint8_t> png = cg::EncodePNG(image);
  std::string error;
  if (!fnd::WriteFileAtomically(operands[0], std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                &error)) {
    std::fprintf(stderr, "render-selftest: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
