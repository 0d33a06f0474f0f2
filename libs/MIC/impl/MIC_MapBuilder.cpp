#include "MIC_MapBuilder.h"

#include <map>
#include <set>

#include "BASE_Exception.h"
#include "BIN_FileStream.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_Exception.h"
#include "DSK_File.h"
#include "DSK_PartitionParams.h"
#include "FIL_Exception.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_Volume.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "MIC_FamilyMaps.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapIndex.h"
#include "MPL_MapsDataFactory.h"
#include "TDB_Exception.h"
#include "TDB_ProductDir.h"
#include "TDB_RegionDir.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_TempFile.h"

namespace mic {

namespace mic_map_builder {

using Bytes_t = std::string;

// The encoding and second name text of a product, for the description file's strings.
struct ProductInfo_t {
  win::StringEncoding_t encoding = win::gcEncodingUtf8;
  std::wstring text;
};
using ProductInfos_t = std::map<uint32_t, ProductInfo_t>;

void PutU16(Bytes_t& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(Bytes_t& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
// The text in the encoding, then a zero byte. A product's code page may have no encoding
// here; its strings then go out in UTF-8.
void PutString(Bytes_t& out, std::wstring const& text, win::StringEncoding_t encoding) {
  std::string bytes;
  if (!win::EncodeText(text, encoding, bytes)) win::EncodeText(text, win::gcEncodingUtf8, bytes);
  out += bytes;
  out.push_back('\0');
}

// One record: the type letter, the payload length (u16) and the payload.
void WriteRecord(bin::ostream& out, char type, Bytes_t const& payload) {
  if (payload.size() > 0xFFFF) BASE_THROW(base::except::OutOfRange_t, L"description record too long");
  Bytes_t frame(1, type);
  PutU16(frame, static_cast<uint32_t>(payload.size()));
  frame += payload;
  out.BinOutput(frame.data(), static_cast<unsigned long>(frame.size()));
}

void WriteMapRecord(bin::ostream& out, gdb::Map_t const& map, std::vector<uint32_t> const& numbers,
                    win::StringEncoding_t encoding) {
  Bytes_t payload;
  PutU32(payload, map.ProductId());
  PutU32(payload, map.MapId());
  PutString(payload, map.ProductName(), encoding);
  PutString(payload, map.Name().Str(), encoding);
  PutString(payload, map.AreaName(), encoding);
  for (uint32_t const number : numbers) PutU32(payload, number);
  PutU32(payload, 0);
  WriteRecord(out, 'L', payload);
}

void WriteProductRecord(bin::ostream& out, uint32_t productId, uint16_t number, bool complete) {
  Bytes_t payload;
  PutU32(payload, productId);
  PutU16(payload, number);
  PutU32(payload, complete ? 1 : 0);
  WriteRecord(out, 'P', payload);
}

// The volume ('V') and product text ('F') records, the same in the trial and the real file.
void WriteVolumeAndTextRecords(bin::ostream& out, gdb::Database_t const& selection, ProductInfos_t const& infos) {
  Bytes_t volume;
  PutString(volume, selection.Volume().Label(), win::SystemEncoding());
  volume.push_back(selection.Volume().IsAutoLabel() ? '\1' : '\0');
  WriteRecord(out, 'V', volume);
  for (auto const& [productId, info] : infos) {
    Bytes_t payload;
    PutU32(payload, productId);
    PutString(payload, info.text, info.encoding);
    WriteRecord(out, 'F', payload);
  }
}

ProductInfo_t InfoOf(tdb::Product_t const& product) {
  ProductInfo_t info;
  win::StringEncoding_t const encoding = win::EncodingFromWindowsCodePage(static_cast<unsigned>(product.CodePage()));
  if (encoding != win::gcEncodingInvalid) info.encoding = encoding;
  info.text = product.FamilyName();
  return info;
}

bool Holds(std::wstring const& name, wchar_t const* part) { return name.find(part) != std::wstring::npos; }

// Whether the whole family index is among the kept map numbers: every entry with a map id,
// in order, matches the next kept number.
bool IsComplete(uint16_t family, std::set<uint32_t> const& kept) {
  mpl::MapIndexRef_t const index = mpl::MapIndex(family);
  if (!index->IsOpen()) return false;
  auto next = kept.begin();
  for (mpl::MapIndex_t::Entry_t const& entry : *index) {
    if (entry.second.mapId == 0) continue;
    if (next == kept.end() || entry.first != *next) return false;
    ++next;
  }
  return true;
}

// Copies a file of the computer into the root directory under its name and extension in
// upper case.
void AddFamilyFile(dsk::Directory_t const& root, std::wstring const& path) {
  std::wstring const name = path.substr(path.find_last_of(L'/') + 1);
  dsk::File_t file(glo::toupperstr(name, win::AsciiEncoding()), root, dsk::File_t::eWrite);
  dsk::CopyDskFile(path, file);
  file.Close();
}

// Copies a map's file into the root directory. A file of that name already there (the same
// file of an earlier map's maps database) is emptied first: a copy over it replaces it whole
// instead of leaving the tail of a longer one behind.
void CopyMapFile(mpl::MapsDatabase_t const& database, std::wstring const& name, dsk::Directory_t const& root) {
  if (root.FileExists(name)) {
    dsk::File_t earlier(name, root, dsk::File_t::eWrite);
    earlier.Truncate();
    earlier.Close();
  }
  database.CopyFile(name, root);
}

// Closes a description file written in full; a write or the final flush that failed
// (a full or failing temporary folder) throws instead of leaving a cut-short file to be
// sized or copied into the image. The stream's close clears an earlier write error, so the
// state is taken first.
void CloseDescription(bin::ofstream& out, std::wstring const& path) {
  bool const written = out.good();
  out.close();
  if (!written || !out.good()) BASE_THROW(glo::Exception_t, L"cannot write the description file " + path);
}

// How many maps a region's maps database holds: its files named ".TRE", or ".TMP" when it
// has none (the main files of its maps, each giving one map number).
std::size_t MapsInRegion(tdb::LeafRegion_t const& region) {
  std::size_t tre = 0;
  std::size_t tmp = 0;
  for (auto const& file : region.Files()) {
    std::size_t const dot = file.second.rfind(L'.');
    if (dot == std::wstring::npos) continue;
    std::wstring const extension = glo::toupperstr(file.second.substr(dot), win::AsciiEncoding());
    if (extension == L".TRE") ++tre;
    if (extension == L".TMP") ++tmp;
  }
  return tre != 0 ? tre : tmp;
}

std::vector<unsigned long> Narrow(std::vector<uint64_t> const& sizes) {
  return std::vector<unsigned long>(sizes.begin(), sizes.end());
}

}  // namespace mic_map_builder

void GetFileSizes(std::vector<uint64_t>& sizes, std::vector<std::wstring> const& paths) {
  for (std::wstring const& path : paths) {
    if (!win::FileExists(path)) continue;
    uint64_t const size = win::FileSize(path);
    if (size > 0xFFFFFFFFu) BASE_THROW(base::except::OutOfRange_t, L"file of 4 GiB or more: " + path);
    sizes.push_back(size);
  }
}

void GetMapSizes(std::vector<uint64_t>& sizes, gdb::Database_t const& selection, std::wstring const& trialPath,
                 bool demSupported, bool omitNodFiles) {
  using namespace mic_map_builder;
  tdb::ProductDir_t const& products = tdb::ProductDir();
  {
    bin::ofstream out(trialPath);
    if (!out.good()) BASE_THROW(glo::Exception_t, L"cannot write the trial description file " + trialPath);
    ProductInfos_t infos;
    for (gdb::Map_t const& map : selection.Maps()) infos[map.ProductId()] = InfoOf(products.FindProduct(map.ProductId()));
    for (gdb::Map_t const& map : selection.Maps()) {
      std::vector<uint32_t> numbers = map.Numbers();
      if (numbers.empty()) numbers.push_back(0);
      // The image's record lists a number for every map of the map's maps database: as
      // many go into the trial record, so that the partition laid out from it takes the
      // real file.
      auto const& region =
          dynamic_cast<tdb::LeafRegion_t const&>(products.FindProduct(map.ProductId()).Regions().Region(map.MapId()));
      if (numbers.size() < MapsInRegion(region)) numbers.resize(MapsInRegion(region), 0);
      WriteMapRecord(out, map, numbers, infos[map.ProductId()].encoding);
    }
    for (auto const& [productId, info] : infos) WriteProductRecord(out, productId, 0, false);
    WriteVolumeAndTextRecords(out, selection, infos);
    CloseDescription(out, trialPath);
  }
  if (!win::FileExists(trialPath)) BASE_THROW(base::except::Assert_t);
  uint64_t const trialSize = win::FileSize(trialPath);

  for (gdb::Map_t const& map : selection.Maps()) {
    tdb::Product_t const& product = products.FindProduct(map.ProductId());
    auto const& region = dynamic_cast<tdb::LeafRegion_t const&>(product.Regions().Region(map.MapId()));
    bool const leaveNod = omitNodFiles || product.NotRouteable();
    bool sawNod = false;
    unsigned counted = 0;
    for (auto const& [size, name] : region.Files()) {
      if (leaveNod && Holds(name, L".NOD")) {
        sawNod = true;
        continue;
      }
      if (!demSupported && Holds(name, L".DEM")) continue;
      sizes.push_back(size);
      ++counted;
    }
    if (leaveNod && region.ProductId() == 0x20001 && !sawNod && counted == 5) sizes.pop_back();
  }
  sizes.push_back(trialSize);

  thr::CancelRequestedFunctor_t const never;
  for (uint16_t const family : FamilyIdList_t(selection, never)) {
    if (products.Families().count(family) == 0) BASE_THROW(base::except::Assert_t);
    tdb::Family_t const& info = products.FindFamily(family);
    if (!info.DrawingTypesFile().IsKnown() || !win::FileExists(info.DrawingTypesFile().Value())) continue;
    try {
      GetFileSizes(sizes, {info.DrawingTypesFile().Value()});
    } catch (base::except::OutOfRange_t const&) {
      throw;
    } catch (base::file::Exception_t const&) {
      // An unreadable type file is left out of the estimate.
    }
  }
}

MapBuilder_t::MapBuilder_t(dsk::Disk_t& disk, thr::CancelRequested_t const& cancel, tui::MessageBoxIntf_t& messageBox,
                           gdb::Database_t const& selection, std::vector<std::wstring> const& indexFiles,
                           std::vector<std::wstring> const& trafficFiles, std::vector<std::wstring> const& typeFiles,
                           thr::Progress_t& progress, bool demSupported, bool useEntireDisk, bool omitNodFiles) {
  using namespace mic_map_builder;
  tdb::ProductDir_t const& products = tdb::ProductDir();
  std::set<gdb::Map_t> const& maps = selection.Maps();
  progress.Total(static_cast<unsigned int>(maps.size() + 4));

  // A selection map whose product is not installed or whose maps database holds no map
  // cannot be written: the build ends before anything reaches the disk.
  for (gdb::Map_t const& map : maps) {
    if (products.Products().count(map.ProductId()) == 0) {
      BASE_THROW(tdb::BadProductInstallation_t, map.ProductName(), L"The product is not installed.", L"");
    }
  }

  std::vector<uint64_t> sizes;
  GetFileSizes(sizes, indexFiles);
  GetFileSizes(sizes, trafficFiles);
  win::SmartTempFile_t const trial(L"doc", 0);
  GetMapSizes(sizes, selection, trial.Path(), demSupported, omitNodFiles);

  try {
    dsk::Partition_t* partition = nullptr;
    std::wstring const label = selection.Volume().Label();
    uint16_t rootBlocks = 0;
    if (!useEntireDisk) {
      dsk::UsedBlocks_t const used(Narrow(sizes));
      rootBlocks = used.RootDirectoryBlocks();
      partition = disk.CreatePartition(label, dsk::PartitionParams_t(used.TotalBlocks(), used.BlockShift()), true);
    } else {
      uint32_t sectors = disk.UnpartitionedSectors();
      if (sectors == 0) {
        disk.PartitionMagic();
        sectors = disk.UnpartitionedSectors();
      }
      dsk::PartitionParams_t const params(sectors);
      partition = disk.CreatePartition(label, params, true);
      dsk::UsedBlocks_t const used(Narrow(sizes), params.BlockShift());
      if (used.TotalBlocks() > params.BlockCount()) BASE_THROW(dsk::DiskFull_t);
      rootBlocks = used.RootDirectoryBlocks();
    }
    partition->Format(rootBlocks);
    dsk::Directory_t root = partition->RootDirectory();
    dsk::SuspendedFlush_t const suspended(root);
    progress.Increment(1);

    ProductInfos_t infos;
    std::map<std::wstring, gdb::Map_t> mapTable;
    for (gdb::Map_t const& map : maps) {
      if (cancel()) BASE_THROW(glo::Terminate_t);
      tdb::Product_t const& product = products.FindProduct(map.ProductId());
      infos[map.ProductId()] = InfoOf(product);
      try {
        mpl::MapsDatabase_t const database =
            mpl::MapsDataFactory().OpenMapsDatabase(map.ProductId(), EightDigits(map.MapId()), L"");
        bool const leaveNod = omitNodFiles || product.NotRouteable();
        for (std::wstring const& name : database.FindAllFiles()) {
          if (leaveNod && Holds(name, L".NOD")) continue;
          if (!demSupported && Holds(name, L".DEM")) continue;
          if (win::ToNarrow(name, win::Utf8Encoding()).find("desktop.ini") != std::string::npos) continue;
          try {
            CopyMapFile(database, name, root);
          } catch (fil::BadFileName_t const&) {
            // A name the image cannot hold: that file stays off the image.
          }
        }
        std::vector<std::wstring> const mapNames = database.FindAllMaps();
        if (mapNames.empty()) {
          BASE_THROW(tdb::BadProductInstallation_t, map.ProductName(), L"A maps database holds no map.", L"");
        }
        gdb::Map_t copy = map;
        copy.Numbers().clear();
        for (std::wstring const& name : mapNames) copy.Numbers().push_back(mpl::Map_t(map.ProductId(), database, name, L"").Id());
        mapTable.emplace(mapNames.front() + (database.CompressedMaps() ? L".TMP" : L".TRE"), copy);
      } catch (fil::FileNotFound_t const&) {
        messageBox.Ask(win::ResourceString(L"gdx", L"IDS_GDX_98", __FILE__, __LINE__, map.ProductName()), 48);
        throw glo::ExitThread_t();
      } catch (mpl::MapException_t const&) {
        messageBox.Ask(win::ResourceString(L"gdx", L"IDS_GDX_98", __FILE__, __LINE__, map.ProductName()), 48);
        throw glo::ExitThread_t();
      } catch (mpl::MdbException_t const&) {
        messageBox.Ask(win::ResourceString(L"gdx", L"IDS_GDX_98", __FILE__, __LINE__, map.ProductName()), 48);
        throw glo::ExitThread_t();
      }
      progress.Increment(1);
    }

    win::SmartTempFile_t const pvn(L"pvn", 0);
    {
      bin::ofstream out(pvn.Path());
      if (!out.good()) BASE_THROW(glo::Exception_t, L"cannot write the description file " + pvn.Path());
      std::map<uint32_t, std::set<uint32_t>> kept;
      for (dsk::DirIterator_t it = root.begin(); it != root.end(); ++it) {
        std::wstring const name = it.Name();
        if (!Holds(name, L".TMP") && !Holds(name, L".TRE")) continue;
        auto const found = mapTable.find(name);
        if (found == mapTable.end()) continue;
        gdb::Map_t const& map = found->second;
        WriteMapRecord(out, map, map.Numbers(), infos[map.ProductId()].encoding);
        kept[map.ProductId()].insert(map.Numbers().begin(), map.Numbers().end());
      }
      for (auto const& [productId, numbers] : kept) {
        tdb::Product_t const& product = products.FindProduct(productId);
        uint16_t const number = product.ExtraValue().IsKnown() ? product.ExtraValue().Value() : 0;
        WriteProductRecord(out, productId, number, IsComplete(static_cast<uint16_t>(productId >> 16), numbers));
      }
      WriteVolumeAndTextRecords(out, selection, infos);
      CloseDescription(out, pvn.Path());
    }
    {
      dsk::File_t file(L"PLOTVANE.PVN", root, dsk::File_t::eWrite);
      dsk::CopyDskFile(pvn.Path(), file);
      file.Close();
    }
    progress.Increment(1);

    for (std::wstring const& path : indexFiles) AddFamilyFile(root, path);
    progress.Increment(1);
    for (std::wstring const& path : trafficFiles) AddFamilyFile(root, path);
    progress.Increment(1);
    for (std::wstring const& path : typeFiles) AddFamilyFile(root, path);
    // The root folder is written here, with its errors: the end of the suspension swallows
    // them, and a folder that could not take the files would leave an image without them.
    root.ResumeFlush();
    root.Flush();
  } catch (fil::MediaUnavailable_t const&) {
    throw glo::ExitThread_t();
  }
}

}  // namespace mic
