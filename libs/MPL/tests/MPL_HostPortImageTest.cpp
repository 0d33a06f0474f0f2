// The host port over files inside a map disk image: a tile copied into an image opens through
// the engine as it does from a folder, and a read whose medium reports cancellation fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_Geometry.h"
#include "DSK_Media.h"
#include "DSK_PartitionParams.h"
#include "GLO_Exception.h"
#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_MapInfo.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapBuilder.h"
#include "TLX_TestFolder.h"

namespace mpl_host_port_image_tests {

using tlx::mapbuild::Bytes;

// An image medium in memory whose reads throw glo::Terminate_t once cancelled, as a
// cancellable medium does.
class CancellableMedia_t : public dsk::Media_t {
 public:
  uint64_t Size() const override { return mBytes.size(); }
  // Writing past the end grows the medium, so the image can start empty. With 100 bytes and the
  // position at 90, writing 20 makes it 110.
  void Write(const void* data, unsigned long n) override {
    if (mPosition + n > mBytes.size()) mBytes.resize(mPosition + n);
    std::memcpy(mBytes.data() + mPosition, data, n);
    mPosition += n;
  }
  uint64_t Read(void* data, unsigned long n) override {
    // Thrown before the position moves, so once the flag is cleared the medium reads on as if
    // nothing had happened.
    if (cancelled) throw glo::Terminate_t(__FILE__, __LINE__);
    // The position is compared first because the subtraction is unsigned and would wrap past the
    // end. With 100 bytes and the position at 90, a read of 20 returns 10.
    uint64_t const count = mPosition >= mBytes.size() ? 0 : std::min<uint64_t>(n, mBytes.size() - mPosition);
    if (count) std::memcpy(data, mBytes.data() + mPosition, count);
    mPosition += count;
    return count;
  }
  void Seek(unsigned long position) override { mPosition = position; }
  const std::wstring& Name() const override { return mName; }
  bool IsReadOnly() const override { return false; }
  bool IsBandwidthLimited() const override { return false; }
  // Public so that a test can switch it in mid-use; only Read looks at it.
  std::atomic<bool> cancelled{false};

 private:
  Bytes mBytes;
  uint64_t mPosition = 0;
  std::wstring mName = L"map.img";
};

// The files of one directory of an image, as a maps database: enough of an image database
// for the host port (the product's own image database comes with the map factory).
class ImageDatabase_t : public mpl::MapsDatabaseImpl_t {
 public:
  // Keeps its own disk pointer next to the directory, because OpenFile hands the disk to each file
  // it opens.
  ImageDatabase_t(dsk::DiskPtr_t disk, dsk::Directory_t directory) : mDisk(disk), mDirectory(directory) {}
  void CopyFile(std::wstring const&, dsk::DirectoryPtr_t const&) const override {}
  void ExtractFile(std::wstring const&, std::wstring const&) const override {}
  bool FileExists(std::wstring const& name) const override { return mDirectory.FileExists(name); }
  std::vector<std::wstring> FindAllFiles() const override { return {}; }
  std::vector<std::wstring> FindAllMaps() const override { return {L"SAMPLE"}; }
  std::vector<std::wstring> FindAllDirectories() const override { return {}; }
  std::vector<std::wstring> FindAllSort() const override { return {}; }
  glo::AutoPtr<fil::FileIntf_t> OpenFile(std::wstring const& name) const override {
    return glo::AutoPtr<fil::FileIntf_t>(new dsk::File_t(name, mDirectory, dsk::File_t::eRead, mDisk));
  }
  std::wstring const& Path() const override { return mPath; }
  bool IsOpen() const override { return true; }
  // The presence of SAMPLE.TMP decides, so a leftover from an earlier run would change the answer.
  bool CompressedMaps() const override { return mDirectory.FileExists(L"SAMPLE.TMP"); }

 private:
  dsk::DiskPtr_t mDisk;
  dsk::Directory_t mDirectory;
  std::wstring mPath = L"map.img";
};

// Builds a formatted disk in memory over a medium the test can cancel, and moves files from the
// temporary folder into its root directory.
class MplHostPortImage : public tlx::test::TempFolderTest_t {
 protected:
  MplHostPortImage() : TempFolderTest_t("tlx_host_image_") {
    // The disk and the fixture share one medium, so setting the flag through mMedia reaches the
    // disk's reads. The geometry is fitted to 1 MiB.
    mDisk = dsk::DiskPtr_t(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(mMedia), 4, dsk::LargestGeometryFittingIn(1 << 20)));
    // The partition must exist and be formatted before Root can be used.
    mDisk->CreatePartition(L"MAPS", dsk::PartitionParams_t(1024u), true)->FormatForUserData();
  }
  dsk::Directory_t Root() { return mDisk->GetPartition(0)->RootDirectory(); }
  // Copies the folder's files into the image through the bundle database's CopyFile.
  void CopyIn() {
    mpl::MapsDatabase_t const folder(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(PathOf(""))));
    for (std::wstring const& name : folder.FindAllFiles()) folder.CopyFile(name, Root());
    Root().Flush();
  }
  // The fixture owns the host it returns, and the next call puts a new one in its place.
  MDB_user_hndl_type_struct* Host() {
    mHost.Set(new MDB_user_hndl_type_struct);
    mHost->database = mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new ImageDatabase_t(mDisk, Root())));
    return mHost.Get();
  }

  glo::SmartPtr_t<CancellableMedia_t> mMedia{new CancellableMedia_t};
  dsk::DiskPtr_t mDisk;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
};

// Runs twice, first with the tile as separate files and then in a container, and expects the same
// values from both.
TEST_F(MplHostPortImage, ATileOpensFromTheImageAsFromItsFolder) {
  for (bool container : {false, true}) {
    tlx::mapbuild::Tile_t const tile = tlx::mapbuild::SampleTiles().front();
    tlx::mapbuild::Built_t const built =
        container ? tlx::mapbuild::Build(tile, tlx::mapbuild::Container_t{}) : tlx::mapbuild::Build(tile);
    built.Write(mFolder.string());
    CopyIn();
    MDB_work_area_tag_type area;
    MDB_create_work_area(&area);
    ASSERT_EQ(MDB_OK, MDB_open(&area, "SAMPLE", nullptr, Host())) << container;
    EXPECT_EQ(0x0102, area.map_family);
    EXPECT_EQ(23, area.lvl_use_bits[0]);
    EXPECT_EQ(1u, area.lbl_recs[28].flags);
    // Proves that the engine's file comes from the image and not from the folder, which holds
    // files of the same names.
    EXPECT_NE(nullptr, dynamic_cast<dsk::File_t*>(area.tre_file));
    MDB_map_info_tag_type info;
    uint32_t ids[2];
    ASSERT_EQ(MDB_OK, MDB_get_map_info(&area, &info, 2, ids));
    EXPECT_EQ(1u, ids[0]);
    EXPECT_EQ(2u, ids[1]);
    // The bit reader reads the image file's window: the TRE tag from offset 2.
    mdb_fbitbuf_tag_type fb;
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(area.tre_file, static_cast<uint32_t>(area.tre_hdr_ofs) + 2, 0, &fb));
    char tag[10];
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch_bytes(&fb, tag, 10));
    EXPECT_EQ(0, std::memcmp(tag, "TALVEX TRE", 10));
    MDB_close(&area);
    MDB_destroy_work_area(&area);
    // Clears both the folder and the image before the next form is built; CopyIn takes whatever
    // the folder holds. The list covers both forms, so some names may be absent.
    for (char const* ext : {".TRE", ".RGN", ".LBL", ".NET", ".NOD", ".DEM", ".TMP"}) {
      std::filesystem::remove(mFolder / (std::string("SAMPLE") + ext));
      std::wstring const name = std::wstring(L"SAMPLE") + std::wstring(ext, ext + std::strlen(ext));
      if (Root().FileExists(name)) Root().RemoveFile(name);
    }
  }
}

TEST_F(MplHostPortImage, ACancelledMediumFailsTheRead) {
  Bytes data(20000);
  // The pattern makes each expected byte computable: byte 1 is 7.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  MakeFile("DATA.BIN", data);
  CopyIn();
  mdb_file_type file = nullptr;
  ASSERT_EQ(MDB_OK, mdb_fopen(Host(), &file, "DATA.BIN"));
  uint8_t buffer[16];
  ASSERT_EQ(MDB_OK, mdb_fread(file, 0, buffer, 16, nullptr));
  EXPECT_EQ(7, buffer[1]);
  // Seeking to 0 from the end (2) returns the file's size.
  EXPECT_EQ(20000u, mdb_fseek(file, 0, 2));
  mMedia->cancelled = true;
  // Reads a part of the file not read before. The medium's exception must come out as a plain
  // MDB_FAIL.
  EXPECT_EQ(MDB_FAIL, mdb_fread(file, 15000, buffer, 16, nullptr));
  EXPECT_NE(nullptr, file);
  mdb_file_type other = nullptr;
  mMedia->cancelled = false;
  // The same handle reads again after the failure, so a cancelled read does not spoil the open
  // file.
  EXPECT_EQ(MDB_OK, mdb_fread(file, 15000, buffer, 16, nullptr));
  // 15000 times 7 is 105000, which leaves 40 in one byte.
  EXPECT_EQ(static_cast<uint8_t>(15000 * 7), buffer[0]);
  // A missing name is also an error code and not an exception.
  EXPECT_EQ(MDB_FAIL, mdb_fopen(Host(), &other, "NONE.BIN"));
  EXPECT_EQ(MDB_OK, mdb_fclose(&file));
}

}  // namespace mpl_host_port_image_tests
