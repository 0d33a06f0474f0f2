// Seeds of the description-file and adventure-file targets: the reader tests' descriptions
// and the binding tests' adventures.
#include "FUZZ_Seeds.h"
#include "GADV1_AdventureFixtures.h"
#include "GDX_DescriptionFixtures.h"

namespace tlx::fuzz {

// Builds description files by taking a fixture, changing a field or two and storing the text from
// Xml(), so each seed differs from its neighbour in a known way. The adventure seeds below need no
// such edits and come straight from their fixture functions.
Seeds_t GdxDeviceFileSeeds() {
  using namespace gdx_fixtures;
  Seeds_t seeds;
  seeds.emplace_back("full-v1.xml", BytesOf(FullUnit(1).Xml()));
  seeds.emplace_back("full-v2.xml", BytesOf(FullUnit(2).Xml()));
  Description_t prefixed = FullUnit(2);
  prefixed.prefix = "m";
  seeds.emplace_back("prefixed-v2.xml", BytesOf(prefixed.Xml()));
  Description_t broken = FullUnit(2);
  // The assignment replaces the fixture's extensions as a whole. The limit with a word as its
  // value comes first, so a reader meets it before the ordinary extension.
  broken.deviceExtensions = LimitExtension("many") + DeviceExtensionV2();
  seeds.emplace_back("broken-extension.xml", BytesOf(broken.Xml()));
  Description_t plain;
  plain.version = 1;
  plain.massStorageMode = false;
  seeds.emplace_back("no-mass-storage.xml", BytesOf(plain.Xml()));
  // Only the version changes; mass storage stays false from the seed before.
  plain.version = 2;
  seeds.emplace_back("no-mass-storage-v2.xml", BytesOf(plain.Xml()));
  Description_t example;
  example.dataTypes = {{"GPSData", {{kGpx11, "/A%20B/", std::nullopt, "gpx", "InputOutput", ""}}}};
  seeds.emplace_back("worked-example.xml", BytesOf(example.Xml()));
  // The extension itself is the root element here, with no description around it.
  seeds.emplace_back("limit-root.xml", BytesOf("<?xml version='1.0'?>\n" + LimitExtension()));
  return seeds;
}

Seeds_t AdvMetadataFileSeeds() {
  Seeds_t seeds;
  seeds.emplace_back("full.adv", BytesOf(gadv1_fixtures::FullAdventure()));
  seeds.emplace_back("prefixed.adv", BytesOf(gadv1_fixtures::FullAdventure("a")));
  seeds.emplace_back("minimal.adv", BytesOf(gadv1_fixtures::MinimalAdventure()));
  return seeds;
}

}  // namespace tlx::fuzz
