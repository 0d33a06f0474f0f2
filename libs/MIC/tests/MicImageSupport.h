// What the map image tests share: a private temporary folder for the whole test program,
// a recording message box, a phase listener that can cancel, the selection of test
// products, the written image read back with the disk-image reader, and the records of
// "PLOTVANE.PVN" decoded from the record table (type letter, u16 length, payload; u32 and
// u16 little-endian, strings ending in a zero byte).
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_Volume.h"
#include "GDX_MapImagePhases.h"
#include "GLO_SmartPtr.h"
#include "MIC_MapImgDatabase.h"
#include "MPL_FileMedia.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TLX_ImageProducts.h"
#include "TUI_MessageBox.h"
#include "WIN_Folders.h"

namespace mic_image_support {

using Bytes = tlx::mapbuild::Bytes;

// The program's temporary files go to a folder of its own, so that a test can tell that
// nothing is left behind without other programs' files in the way.
inline std::string const& PrivateTmp() {
  // The name is kept in plain storage: the removal at exit runs after the string is gone.
  static char name[] = "/tmp/mic_tests_XXXXXX";
  static std::string const folder = [] {
    if (mkdtemp(name) == nullptr) return std::string("/tmp");
    setenv("TMPDIR", name, 1);
    // Gone with the program (the folder is the program's own).
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return std::string(name);
  }();
  return folder;
}
inline std::string const kPrivateTmp = PrivateTmp();

// The regular files and links below the user's temporary folder.
inline std::vector<std::string> LeftBehind() {
  std::vector<std::string> found;
  std::error_code ignored;
  std::filesystem::path const root = base::string::ToUtf8(win::TempPath());
  for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_directory(ignored) || it->is_symlink(ignored)) found.push_back(it->path().string());
  }
  return found;
}

class RecordingMessageBox_t : public tui::MessageBoxIntf_t {
 public:
  int Ask(std::wstring const& text, unsigned int flags) override {
    texts.push_back(text);
    styles.push_back(flags);
    return 1;
  }
  std::vector<std::wstring> texts;
  std::vector<unsigned int> styles;
};

// Records the phases; sets the cancel test when the named phase begins.
class Phases_t : public mic::MapImagePhaseChangeIntf_t {
 public:
  explicit Phases_t(thr::CancelRequested_t* cancel = nullptr, std::string cancelAt = "") : mCancel(cancel), mAt(cancelAt) {}
  void BuildingMdr() override { Enter("mdr"); }
  void BuildingTrf() override { Enter("trf"); }
  void BuildingImg() override { Enter("img"); }
  std::vector<std::string> seen;

 private:
  void Enter(std::string const& phase) {
    seen.push_back(phase);
    if (mCancel != nullptr && phase == mAt) mCancel->Set();
  }
  thr::CancelRequested_t* mCancel;
  std::string mAt;
};

struct Image_t {
  std::map<std::string, Bytes> files;  // by name, in the root directory
  uint32_t capacity = 0;
  std::wstring partNumber;
  std::wstring label;
};

inline Image_t ReadImage(std::wstring const& path) {
  Image_t image;
  thr::CancelRequestedFunctor_t const never;
  glo::SmartPtr_t<dsk::Media_t> const media(new mpl::FileMedia_t(path, true, L"", never));
  dsk::DiskPtr_t const disk(new dsk::Disk_t(media, 8));
  image.capacity = disk->Size();
  image.partNumber = disk->PartNumber();
  image.label = disk->Label();
  dsk::Directory_t const root = disk->GetPartition(0)->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    if (it.IsDirectory()) continue;
    dsk::File_t file(it.Name(), root, dsk::File_t::eRead);
    Bytes bytes(file.Size());
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned long>(bytes.size()));
    image.files[base::string::ToUtf8(it.Name())] = bytes;
  }
  return image;
}

struct PvnReader_t {
  Bytes const& bytes;
  std::size_t at = 0;
  uint32_t U16() {
    uint32_t v = bytes.at(at) | uint32_t{bytes.at(at + 1)} << 8;
    at += 2;
    return v;
  }
  uint32_t U32() { return U16() | U16() << 16; }
  std::string String() {
    std::string text;
    while (bytes.at(at) != 0) text.push_back(static_cast<char>(bytes.at(at++)));
    ++at;
    return text;
  }
  bool Done() const { return at == bytes.size(); }
};

struct PvnRecord_t {
  char type = 0;
  Bytes payload;
};

inline std::vector<PvnRecord_t> DecodePvn(Bytes const& file) {
  std::vector<PvnRecord_t> records;
  PvnReader_t in{file};
  while (!in.Done()) {
    PvnRecord_t record;
    record.type = static_cast<char>(file.at(in.at++));
    uint32_t const length = in.U16();
    record.payload.assign(file.begin() + static_cast<std::ptrdiff_t>(in.at),
                          file.begin() + static_cast<std::ptrdiff_t>(in.at + length));
    in.at += length;
    records.push_back(record);
  }
  return records;
}

struct MapRecord_t {
  uint32_t productId = 0, mapId = 0;
  std::string productName, mapName, region;
  std::vector<uint32_t> numbers;
};

inline MapRecord_t DecodeMapRecord(Bytes const& payload) {
  PvnReader_t in{payload};
  MapRecord_t record;
  record.productId = in.U32();
  record.mapId = in.U32();
  record.productName = in.String();
  record.mapName = in.String();
  record.region = in.String();
  for (uint32_t n = in.U32(); n != 0; n = in.U32()) record.numbers.push_back(n);
  EXPECT_TRUE(in.Done());
  return record;
}

// A selection of the given maps (product id, region id) of the installed products.
inline mic::MapImgDatabase_t Select(tlx::mapbuild::image::ImageProducts_t const& products,
                                    std::vector<std::pair<uint32_t, uint32_t>> const& maps,
                                    std::wstring const& label = L"MY MAPS") {
  mic::MapImgDatabase_t selection;
  std::map<uint32_t, std::set<unsigned int>> byProduct;
  for (auto const& [productId, regionId] : maps) byProduct[productId].insert(regionId);
  for (auto const& [productId, regions] : byProduct) {
    mic::AddMapsInPartialProductToDb(products.Product(productId), regions, *selection.mDatabase);
  }
  gdb::Volume_t volume(label);
  selection.mDatabase->vol_update(volume);
  return selection;
}

}  // namespace mic_image_support
