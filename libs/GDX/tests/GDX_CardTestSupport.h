// What the tests of card products share: a described card product, its cached data, and
// card images written with the disk-image writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "Card/GDX_CardInstallations.h"
#include "DSK_Disk.h"
#include "MPL_FileMedia.h"
#include "THR_Cancel.h"
#include "TLX_MapImage.h"

namespace gdx_card_test {

using Bytes_t = std::vector<uint8_t>;

inline gdx::Card::MapFiles_t MapFiles() {
  return {{L"00000100", {L".LBL", L".RGN", L".TRE"}}, {L"00000200", {L".TMP"}}};
}
inline gdx::Card::MapNames_t MapNames() { return {{0x100, L"00000100"}, {0x200, L"00000200"}}; }

inline mdb_ual_type_tag Area(uint16_t type, uint32_t location, std::vector<scposn_type> points) {
  mdb_ual_type_tag area;
  area.type = type;
  area.subtype = 1;
  area.lctn = location;
  area.lbl = 5;
  area.bbox = MDB_bbox_type{100, 200, -100, -200};
  area.pnts = std::move(points);
  return area;
}
inline gdx::Card::CardExtents_t Extents() {
  return {Area(0x4b, 1, {}), Area(0x4a, 2, {{10, 10}, {20, -20}, {30, -30}})};
}
inline gdx::Card::ClipLayers_t ClipLayers() { return {{0x100, {{2, {Area(0x4b, 77, {{1, 2}})}}}}}; }

inline geo::Box_t SmallBox() {
  return geo::Box_t(geo::Position_t(geo::Semicircle_t(1000), geo::Semicircle_t(1000)),
                    geo::Position_t(geo::Semicircle_t(-1000), geo::Semicircle_t(-1000)));
}

// Gives the product (id and cache folder set) a description whose card image is the data
// path, and writes its product information file.
inline void Describe(gdx::Card::Product_t& product, uint32_t id, const std::wstring& dataPath,
                     tdb::InstallType_t installType = tdb::eCard) {
  tdb::Family_t::KeyedFiles_t keyed = {{L"SID", L"/media/CARD/sid1.gsf"}, {L"Trails", L"/media/CARD/trails.db"}};
  const tdb::Family_t family(static_cast<uint16_t>(id >> 16), L"Card Family \u00e9", installType, tdb::eLocalFileSystem,
                             {}, {}, {}, std::wstring(L"/nowhere/x.typ"), keyed);
  auto description = std::make_unique<tdb::Product_t>(
      L"Card Topo", id, id, tdb::Version_t(310), tdb::eDataFormatDefault, installType, tdb::eMapSeries2, SmallBox(),
      SmallBox(), false, true, false, 1252, dataPath, L"", 0, tdb::Copyright_t(), nullptr);
  auto boxes = std::make_unique<mpl::SpatialBoxIndex_t>();
  boxes->insert({0x100u, MDB_bbox_type{1000, 1000, -1000, -1000}});
  boxes->insert({0x200u, MDB_bbox_type{400, 400, -400, -400}});
  product.UpdateProductInfo(family, std::move(description), L"/media/CARD/Talvex/gmapbmap.img", std::move(boxes),
                            std::make_unique<gdx::Card::MapFiles_t>(MapFiles()),
                            std::make_unique<gdx::Card::MapNames_t>(MapNames()),
                            {mpl::Items_t(3), mpl::Items_t(9)}, {mpl::Items_t(-1)});
}

// A preprogrammed factory number of the disk-image library.
inline const wchar_t* const gcFactoryPartNumber = L"999-99900-00";

// Writes a card image holding the files with the part number.
inline void WriteCardImageFiles(const std::string& path, const std::vector<tlx::mapbuild::ImageFile_t>& files,
                                const std::wstring& partNumber = gcFactoryPartNumber) {
  const uint32_t capacity = 1u << 20;
  { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
  thr::CancelRequestedFunctor_t const never;
  glo::SmartPtr_t<dsk::Media_t> const medium(
      new mpl::FileMedia_t(base::string::FromUtf8(path), false, std::wstring(), never));
  dsk::DiskPtr_t const disk(new dsk::Disk_t(medium, 4, dsk::LargestGeometryFittingIn(capacity)));
  disk->PartNumber(partNumber);
  disk->Version(410);
  dsk::Partition_t* partition = disk->CreatePartition(L"CARDMAPS", dsk::PartitionParams_t(capacity / 512 - 64), true);
  partition->FormatForUserData();
  tlx::mapbuild::WriteFilesInto(*partition, files);
}

// The same with the named files, each holding its own name.
inline void WriteCardImage(const std::string& path, const std::vector<std::string>& names,
                           const std::wstring& partNumber = gcFactoryPartNumber) {
  std::vector<tlx::mapbuild::ImageFile_t> files;
  for (const std::string& name : names) files.push_back({name, tlx::mapbuild::Bytes(name.begin(), name.end())});
  WriteCardImageFiles(path, files, partNumber);
}

}  // namespace gdx_card_test
