// Seeds of the device texts target: the model descriptions, waypoint links and map image
// places of the removable-medium and finder tests, and damaged description files whose part
// number is salvaged.
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t GdxDeviceTextsSeeds() {
  Seeds_t seeds;
  auto add = [&seeds](const char* name, char reader, const std::string& text) {
    seeds.emplace_back(name, BytesOf(std::string(1, reader) + text));
  };
  add("model-version.txt", 0, "Unit 7 Software Version 3.10 (Beta)");
  add("model-spaces.txt", 0, "  Trail Unit  ");
  add("model-beta.txt", 0, "ABC beta software");
  add("model-brackets.txt", 0, "(x)");
  add("links.txt", 1, "http://example.invalid/a.jpg\na.jpg\nmissing.jpg\n../secret.jpg\nsub/../a.jpg\nsub/b.jpg\n");
  add("map-format.txt", 2, "Talvex/Special/gmap.img\n");
  add("map-escape.txt", 2, "../../escape.img\n/../etc/x.img\n");
  add("map-link.txt", 2, "Talvex/out/gmap.img\nTalvex/./a/../gmap.img\n");
  add("salvage-part.xml", 3,
      "<?xml version=\"1.0\"?>\n<Device><Model>\n<PartNumber> 006-B1234-00 </PartNumber>\n<Description>Unit"
      "</Model><broken");
  add("salvage-no-model.xml", 3, "<Device><PartNumber>006-B1234-00</PartNumber></Device>");
  return seeds;
}

}  // namespace tlx::fuzz
