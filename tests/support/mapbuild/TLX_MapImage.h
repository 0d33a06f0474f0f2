// Built map tiles written into a map disk image file through the disk-image writer: one
// partition whose root directory holds each tile's loose sub-files ("NAME.TRE", ...) or its
// ".TMP" container, and any other files the test adds. Header-only test support; the test
// links DSK and MPL.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_Geometry.h"
#include "DSK_PartitionParams.h"
#include "GLO_SmartPtr.h"
#include "MPL_FileMedia.h"
#include "THR_Cancel.h"
#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

struct ImageFile_t {
  std::string name;
  Bytes bytes;
};

// The files a built tile occupies in an image.
inline std::vector<ImageFile_t> ImageFilesOf(Built_t const& built) {
  if (built.IsContainer()) return {{built.Name() + ".TMP", built.ContainerBytes()}};
  std::vector<ImageFile_t> files;
  for (auto const& [extension, bytes] : built.SubFiles()) files.push_back({built.Name() + extension, bytes});
  return files;
}

// Writes a new image file at the path holding the files in the order given.
inline void WriteMapImage(std::string const& path, std::vector<ImageFile_t> const& files,
                          uint32_t capacity = 1u << 22) {
  { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
  thr::CancelRequestedFunctor_t const never;
  glo::SmartPtr_t<dsk::Media_t> const medium(
      new mpl::FileMedia_t(base::string::FromUtf8(path), false, std::wstring(), never));
  dsk::DiskPtr_t const disk(new dsk::Disk_t(medium, 4, dsk::LargestGeometryFittingIn(capacity)));
  dsk::Partition_t* partition =
      disk->CreatePartition(L"MAPS", dsk::PartitionParams_t(capacity / 512 - 64), true);
  partition->FormatForUserData();
  dsk::Directory_t root = partition->RootDirectory();
  for (ImageFile_t const& file : files) {
    dsk::File_t out(base::string::FromUtf8(file.name), root, dsk::File_t::eWrite);
    out.Write(file.bytes.data(), file.bytes.size());
    out.Close();
  }
  root.Flush();
}

// Writes a new image file at the path holding the files in the order given, read-only as
// a shipped map image is: its one partition just large enough for them in blocks of
// 512 << blockShift bytes, with a root directory sized for them. Larger blocks mean fewer,
// larger reads for a reader whose block cache has a fixed number of blocks.
inline void WritePackedMapImage(std::string const& path, std::vector<ImageFile_t> const& files, uint8_t blockShift) {
  std::vector<unsigned long> sizes;
  for (ImageFile_t const& file : files) sizes.push_back(static_cast<unsigned long>(file.bytes.size()));
  dsk::UsedBlocks_t const used(sizes, blockShift);
  // The partition's sectors and the first image sector's track before it.
  uint64_t const bytes = ((static_cast<uint64_t>(used.TotalBlocks()) << blockShift) + 64) * 512;
  uint32_t capacity = 1u << 20;
  while (capacity < bytes) capacity <<= 1;
  { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
  thr::CancelRequestedFunctor_t const never;
  glo::SmartPtr_t<dsk::Media_t> const medium(
      new mpl::FileMedia_t(base::string::FromUtf8(path), false, std::wstring(), never));
  dsk::DiskPtr_t const disk(new dsk::Disk_t(medium, 4, dsk::LargestGeometryFittingIn(capacity)));
  dsk::Partition_t* partition = disk->CreatePartition(L"MAPS", used, true);
  partition->Format(sizes);
  dsk::Directory_t root = partition->RootDirectory();
  for (ImageFile_t const& file : files) {
    dsk::File_t out(base::string::FromUtf8(file.name), root, dsk::File_t::eWrite);
    out.Write(file.bytes.data(), file.bytes.size());
    out.Close();
  }
  root.Flush();
}

inline void WriteMapImage(std::string const& path, std::vector<Built_t> const& tiles, uint32_t capacity = 1u << 22) {
  std::vector<ImageFile_t> files;
  for (Built_t const& tile : tiles) {
    for (ImageFile_t& file : ImageFilesOf(tile)) files.push_back(std::move(file));
  }
  WriteMapImage(path, files, capacity);
}

}  // namespace tlx::mapbuild
