// render-selftest OUTPUT.png: draws one of each primitive and writes the picture as a PNG,
// to look at after a change to the drawing layer (and to refresh the golden picture the
// renderer's tests compare with, libs/graphics/tests/data/render-selftest.png).
#include <cstdio>
#include <string>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_AtomicFile.h"
#include "GRAPHICS_Selftest.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-selftest OUTPUT.png\n");
    return 2;
  }
  cg::Image_t image(graphics::kSelftestWidth, graphics::kSelftestHeight);
  graphics::DrawSelftest(image);
  const std::vector<uint8_t> png = cg::EncodePNG(image);
  std::string error;
  if (!fnd::WriteFileAtomically(argv[1], std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                &error)) {
    std::fprintf(stderr, "render-selftest: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
