// Seeds of the template reader: the template documents of the template tests, and one
// written by the template writer.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "BASE_Utf.h"
#include "FUZZ_Seeds.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TemplateSamples.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "TLX_FuzzSupport.h"

namespace tlx::fuzz {

// Gathers the sample texts, then takes one template through a full round trip: the sample folder
// is written to scratch, a dock is made from its full.cwt, and what the dock serializes is read
// back as a further seed. The graphics factory is set up before the dock is made.
Seeds_t HudTemplateSeeds() {
  Seeds_t seeds;
  for (auto const& [name, text] : hud::test::TemplateSamples()) seeds.emplace_back(name, BytesOf(text));
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const Scratch_t& scratch = Scratch_t::Get();
  hud::test::WriteTemplateFolder(scratch / "template-seeds");
  const std::filesystem::path folder = scratch / "template-seeds" / "Templates";
  const auto dock = hud::MakeWidgetDock(base::string::FromUtf8((folder / "full.cwt").string()));
  const std::filesystem::path written = folder / "written.cwt";
  // When serializing fails, the written seed is left out and the sample seeds are still returned.
  if (dock->Serialize(base::string::FromUtf8(written.string()), false)) {
    std::ifstream in(written, std::ios::binary);
    seeds.emplace_back("written.cwt", SeedBytes_t(std::istreambuf_iterator<char>(in), {}));
  }
  hud::DestroyGraphicsFactory();
  return seeds;
}

}  // namespace tlx::fuzz
