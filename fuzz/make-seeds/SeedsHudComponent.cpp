// Seeds of the component reader: the component samples of the component and track-line
// tests, one component object written by the component base itself, and the built-in
// gauge files.
#include <json/value.h>
#include <json/reader.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "FUZZ_Seeds.h"
#include "HUD_ComponentJsonSamples.h"
#include "HUD_Manipulation.h"
#include "HUD_TrackLineSamples.h"
#include "TLX_TestPaths.h"

namespace tlx::fuzz {

Seeds_t HudComponentJsonSeeds() {
  Seeds_t seeds;
  for (auto const& [name, text] : hud::test::ComponentJsonSamples()) seeds.emplace_back(name, BytesOf(text));
  for (auto const& [name, text] : hud::test::TrackLineJsonSamples()) seeds.emplace_back(name, BytesOf(text));
  // Each manipulation of the samples as written back by its own writer.
  Json::Value written(Json::arrayValue);
  auto samples = hud::test::ComponentJsonSamples();
  for (auto& sample : hud::test::TrackLineJsonSamples()) samples.push_back(sample);
  for (auto const& [name, text] : samples) {
    Json::Value document;
    std::istringstream stream(text);
    std::string messages;
    if (!Json::parseFromStream(Json::CharReaderBuilder(), stream, &document, &messages)) continue;
    const Json::Value& list = document["manipulations"];
    if (!list.isArray()) continue;
    for (const Json::Value& object : list) {
      std::wstringstream errors;
      if (auto made = hud::MakeManipulation(object, errors)) written.append(*made->JsonRepresentation());
    }
  }
  Json::Value component(Json::objectValue);
  component["manipulations"] = written;
  seeds.emplace_back("written.cwg", BytesOf(Json::writeString(Json::StreamWriterBuilder(), component)));
  // The gauges the programs ship: every component kind and manipulation they use.
  const std::filesystem::path builtIn = std::filesystem::path(tlx::test::SourceDir()) / "resources" / "Widgets";
  for (const auto& entry : std::filesystem::directory_iterator(builtIn)) {
    if (entry.path().extension() != ".cwg") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    seeds.emplace_back("builtin-" + entry.path().filename().string(),
                       SeedBytes_t(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  }
  return seeds;
}

}  // namespace tlx::fuzz
