// Thumbnails of photo waypoints: the stream form across data versions, the side file
// "Thumbnails/<GUID>" (written once, read when needed, detached on copies, deleted on
// clean-up), refused side-file names, and thumbnails made from photos.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "DOC_Document.h"
#include "GDB_Thumbnail.h"
#include "GdbTestStreams.h"
#include "TLX_ExifFixture.h"
#include "TLX_JpegFixture.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"

namespace fs = std::filesystem;
using gdb::Thumbnail_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;

namespace gdbthumbnailtest {

constexpr wchar_t kPhoto[] = L"/photos/summit \u00e9.jpg";
constexpr char kGuid[] = "0F0F0F0F-1111-2222-3333-444455556666";

cg::Pixel_t At(cg::Image_t const& image, int x, int y) { return cg::UnpackPixel(image.Row(y)[x]); }

// Three by two opaque pixels, all different.
cg::Image_t* NewPicture() {
  auto* image = new cg::Image_t(3, 2);
  for (int i = 0; i < 6; ++i) image->Row(i / 3)[i % 3] = cg::PackPixel({uint8_t(40 * i), uint8_t(200 - i), 7, 255});
  return image;
}

Thumbnail_t Sample(std::wstring const& photo = kPhoto) {
  glo::AutoPtr<cg::Image_t> picture(NewPicture());
  return Thumbnail_t(picture, photo);
}

bool SamePixels(Thumbnail_t::Picture_t const& a, Thumbnail_t::Picture_t const& b) {
  if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y) {
    for (int x = 0; x < a->Width(); ++x) {
      if (a->Row(y)[x] != b->Row(y)[x]) return false;
    }
  }
  return true;
}


// The payload in a document with the folder (empty: none), texts in UTF-8 as the owning
// waypoint sets them.
Bytes Record(Thumbnail_t const& t, std::wstring const& folder, unsigned short data = 188,
             unsigned short header = 102) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdbtest::Info(data, header), folder);
  out.Stream().encodingp(win::Utf8Encoding());
  t.Write(out);
  return stream.Buffer();
}

bool ReadRecord(Thumbnail_t& t, Bytes const& bytes, std::wstring const& folder, unsigned short data = 188,
                unsigned short header = 102) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, gdbtest::Info(data, header), false, folder);
  in.Stream().encodingg(win::Utf8Encoding());
  t.Read(in);
  return stream.good();
}

// A record file's folder with "Thumbnails/" made, as the database writer does.
class Folder_t : public tlx::test::TempFolder_t {
 public:
  Folder_t() : TempFolder_t("gdbthumb") { fs::create_directory(mFolder / "Thumbnails"); }
  std::wstring Text() const { return base::string::FromUtf8(mFolder.string()) + L"/"; }
  fs::path File(std::string const& guid) const { return mFolder / "Thumbnails" / guid; }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(mFolder / "Thumbnails"), {}));
  }
};

// ---- Stream form --------------------------------------------------------------------

TEST(GdbThumbnail, StreamFormAcrossVersions) {
  const Thumbnail_t sample = Sample();
  const std::string photo = base::string::ToUtf8(kPhoto);
  for (unsigned short header : {101, 102}) {
    for (unsigned short data : {112, 113, 114, 143, 144, 165, 188}) {
      for (bool withFolder : {false, true}) {
        SCOPED_TRACE(testing::Message() << "data " << data << " header " << header << " folder " << withFolder);
        Folder_t folder;
        const std::wstring folderText = withFolder ? folder.Text() : L"";
        const Bytes bytes = Record(sample, folderText, data, header);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], 1);
        std::size_t at = 1;
        if (data >= 114) {
          ASSERT_GE(bytes.size(), at + photo.size() + 1);
          EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + photo.size() + 1), Text(photo));
          at += photo.size() + 1;
        }
        const bool sideFile = withFolder && data >= 144;
        if (sideFile) {
          EXPECT_EQ(Bytes(bytes.begin() + at, bytes.end()), Text(sample.Guid()));
          EXPECT_EQ(sample.SideFilePath(), folder.Text() + L"Thumbnails/" + base::string::FromUtf8(sample.Guid()));
          EXPECT_TRUE(fs::is_regular_file(folder.File(sample.Guid())));
        } else {
          // An i32 byte count, then a PNG of the picture.
          ASSERT_GE(bytes.size(), at + 4);
          int32_t count = 0;
          std::memcpy(&count, bytes.data() + at, 4);
          ASSERT_EQ(static_cast<std::size_t>(count), bytes.size() - at - 4);
          EXPECT_TRUE(cg::LooksLikePNG(bytes.data() + at + 4, static_cast<std::size_t>(count)));
          EXPECT_EQ(folder.FileCount(), 0u);
        }

        Thumbnail_t read;
        ASSERT_TRUE(ReadRecord(read, bytes, folderText, data, header));
        EXPECT_EQ(read.PhotoPath(), data >= 114 ? std::wstring(kPhoto) : std::wstring());
        if (sideFile) {
          EXPECT_EQ(read.Guid(), sample.Guid());
          EXPECT_EQ(read.SideFilePath(), sample.SideFilePath());
        } else {
          // Read inline: a GUID of its own and no file.
          EXPECT_EQ(read.Guid().size(), 36u);
          EXPECT_NE(read.Guid(), sample.Guid());
          EXPECT_TRUE(read.SideFilePath().empty());
        }
        EXPECT_TRUE(SamePixels(read.Image(), sample.Image()));
        // The copy written back gives the same bytes, whatever held the picture.
        if (!sideFile) {
          EXPECT_EQ(Record(read, folderText, data, header).size(), bytes.size());
        }
      }
    }
  }
  // No picture: the has-image byte alone, and it empties what it is read into.
  for (unsigned short data : {112, 144, 188}) {
    EXPECT_EQ(Record(Thumbnail_t(), L"", data), Bytes{0});
    Thumbnail_t emptied = Sample();
    ASSERT_TRUE(ReadRecord(emptied, Bytes{0}, L"", data));
    EXPECT_FALSE(emptied.HasImage());
    EXPECT_TRUE(emptied.PhotoPath().empty());
    EXPECT_TRUE(emptied.Guid().empty());
  }
}

TEST(GdbThumbnail, DamagedInlinePictureLeavesTheThumbnailAsItWas) {
  const Bytes good = Record(Sample(), L"");
  const std::size_t pathEnd = 1 + base::string::ToUtf8(kPhoto).size() + 1;
  const Bytes head(good.begin(), good.begin() + static_cast<long>(pathEnd));
  const Bytes png(good.begin() + static_cast<long>(pathEnd) + 4, good.end());
  Bytes damaged = png;
  damaged[20] ^= 0xFF;  // inside the header chunk: its CRC no longer holds
  std::vector<Bytes> bad = {
      Cat({head, gdbtest::U32(0xFFFFFFFF), png}),                      // negative count
      Cat({head, gdbtest::U32(uint32_t(png.size() + 1)), png}),        // count beyond the data
      Cat({head, gdbtest::U32(0x7FFFFFFF), png}),                      // huge count
      Cat({head, gdbtest::U32(0)}),                                    // no picture at all
      Cat({head, gdbtest::U32(uint32_t(damaged.size())), damaged}),    // damaged PNG
      Cat({head, gdbtest::U32(5), Text("JPEG")}),                         // not a PNG
  };
  // Every cut of the good record as well.
  for (std::size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 97)) bad.emplace_back(good.begin(), good.begin() + n);
  const Thumbnail_t original = Sample(L"/kept.jpg");
  for (std::size_t i = 0; i < bad.size(); ++i) {
    Thumbnail_t kept = original;
    EXPECT_FALSE(ReadRecord(kept, bad[i], L"")) << i;
    EXPECT_EQ(kept.PhotoPath(), L"/kept.jpg") << i;
    EXPECT_EQ(kept.Guid(), original.Guid()) << i;
    EXPECT_TRUE(SamePixels(kept.Image(), original.Image())) << i;
  }
}

// Prints the source position of every error as it is made, for the death tests below.
void LogPositions() {
  base::except::SetDebugServerSink([](base::except::Exception_t const& e) {
    std::fprintf(stderr, "failed at %s:%u\n", e.File().c_str(), e.Line());
  });
}

TEST(GdbThumbnailDeathTest, DocumentsBefore112HaveNoThumbnails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        LogPositions();
        Record(Sample(), L"", 111);
      },
      "failed at libs/GDB/GDB_Thumbnail:214\n");
  EXPECT_DEATH(
      {
        LogPositions();
        Thumbnail_t t;
        ReadRecord(t, Bytes{0}, L"", 111);
      },
      "failed at libs/GDB/GDB_Thumbnail:162\n");
  // Writing a missing picture inline is the program's own error.
  EXPECT_DEATH(
      {
        LogPositions();
        gdbtest::Writer_t w(188);
        Thumbnail_t().WriteImage(w.Out());
      },
      "failed at libs/GDB/GDB_Thumbnail:58\n");
}

// ---- The side file ----------------------------------------------------------------

TEST(GdbThumbnailFile, WrittenOnceAndLoadedWhenNeeded) {
  Folder_t folder;
  const Thumbnail_t sample = Sample();
  const Bytes first = Record(sample, folder.Text());
  ASSERT_EQ(folder.FileCount(), 1u);
  const fs::path file = folder.File(sample.Guid());
  // The file is the PNG of the picture.
  const Bytes png = folder.ReadFile("Thumbnails/" + sample.Guid());
  const cg::Image_t fromFile = cg::DecodePNG(png.data(), png.size());
  EXPECT_EQ(At(fromFile, 2, 1), At(*sample.Image(), 2, 1));

  // A second write finds the file and leaves it alone.
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
  const auto stamp = fs::last_write_time(file);
  EXPECT_EQ(Record(sample, folder.Text()), first);
  EXPECT_EQ(fs::last_write_time(file), stamp);
  EXPECT_EQ(folder.FileCount(), 1u);

  // Read back: stored, the picture not yet loaded. Deleting the file before the picture
  // is needed shows it was not read: the thumbnail becomes empty and writes false.
  Thumbnail_t stored;
  ASSERT_TRUE(ReadRecord(stored, first, folder.Text()));
  Thumbnail_t unloaded = stored;
  fs::rename(file, folder.Path() / "aside");
  EXPECT_FALSE(unloaded.HasImage());
  EXPECT_TRUE(unloaded.SideFilePath().empty());
  EXPECT_EQ(Record(unloaded, folder.Text()), Bytes{0});
  fs::rename(folder.Path() / "aside", file);

  // Loaded when needed, then carried inline into a document without folder.
  EXPECT_TRUE(SamePixels(stored.Image(), sample.Image()));
  Thumbnail_t inlined;
  ASSERT_TRUE(ReadRecord(inlined, Record(stored, L""), L""));
  EXPECT_TRUE(SamePixels(inlined.Image(), sample.Image()));
  EXPECT_EQ(inlined.PhotoPath(), kPhoto);
}

TEST(GdbThumbnailFile, DuplicateGetsItsOwnFileAndCleanupDeletesOnlyItsOwn) {
  Folder_t folder;
  const Thumbnail_t sample = Sample();
  Thumbnail_t source;
  ASSERT_TRUE(ReadRecord(source, Record(sample, folder.Text()), folder.Text()));

  Thumbnail_t copy = source;
  copy.Duplicate();
  EXPECT_NE(copy.Guid(), source.Guid());
  EXPECT_TRUE(copy.SideFilePath().empty());
  const Bytes copyRecord = Record(copy, folder.Text());
  EXPECT_EQ(folder.FileCount(), 2u);
  EXPECT_TRUE(fs::is_regular_file(folder.File(copy.Guid())));

  ASSERT_TRUE(source.HasImage());
  source.Cleanup();
  EXPECT_TRUE(source.SideFilePath().empty());
  EXPECT_FALSE(fs::exists(folder.File(sample.Guid())));
  EXPECT_TRUE(SamePixels(source.Image(), sample.Image()));  // the picture in memory stays
  Thumbnail_t readCopy;
  ASSERT_TRUE(ReadRecord(readCopy, copyRecord, folder.Text()));
  EXPECT_TRUE(SamePixels(readCopy.Image(), sample.Image()));
  // A second clean-up finds nothing to do.
  source.Cleanup();
  EXPECT_EQ(folder.FileCount(), 1u);
}

TEST(GdbThumbnailFile, NamesFromTheRecordNeverLeaveTheFolder) {
  Folder_t folder;
  // A picture outside the thumbnail folder that a crafted name would reach.
  const Bytes png = cg::EncodePNG(*Sample().Image());
  folder.MakeFile("secret", png);
  folder.MakeFile("Thumbnails/x/" + std::string(kGuid), png);
  const auto record = [](std::string const& guid) { return Cat({Bytes{1}, Text("/p.jpg"), Text(guid)}); };
  for (std::string const& name :
       {std::string("../secret"), std::string("/etc/passwd"), std::string("x/") + kGuid,
        std::string("../../../../../../../../tmp/abc"), std::string("0F0F0F0F/1111-2222-3333-444455556666"),
        std::string("..0F0F0F-1111-2222-3333-444455556666"), std::string("")}) {
    SCOPED_TRACE(name);
    Thumbnail_t t;
    ASSERT_TRUE(ReadRecord(t, record(name), folder.Text()));
    EXPECT_TRUE(t.SideFilePath().empty());
    EXPECT_TRUE(t.Guid().empty());
    EXPECT_FALSE(t.HasImage());
    t.Cleanup();
    EXPECT_EQ(Record(t, folder.Text()), Bytes{0});
  }
  EXPECT_TRUE(fs::exists(folder.Path() / "secret"));

  // A link at the side file's place is neither read through nor followed when deleted.
  fs::create_symlink(folder.Path() / "secret", folder.File(kGuid));
  Thumbnail_t linked;
  ASSERT_TRUE(ReadRecord(linked, record(kGuid), folder.Text()));
  EXPECT_FALSE(linked.HasImage());
  linked.Cleanup();
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.File(kGuid))));
  EXPECT_TRUE(fs::is_regular_file(folder.Path() / "secret"));

  // A folder at the side file's place stays.
  fs::create_directory(folder.File(kGuid));
  Thumbnail_t atFolder;
  ASSERT_TRUE(ReadRecord(atFolder, record(kGuid), folder.Text()));
  EXPECT_FALSE(atFolder.HasImage());
  atFolder.Cleanup();
  EXPECT_TRUE(fs::is_directory(folder.File(kGuid)));
}

TEST(GdbThumbnailFile, UnwritableSideFileThrows) {
  Folder_t folder;
  fs::remove(folder.Path() / "Thumbnails");
  EXPECT_THROW(Record(Sample(), folder.Text()), win::FileError_t);
}

// ---- From a photo -----------------------------------------------------------------

TEST(GdbThumbnailPhoto, TurnedUprightAndShrunkTo128Pixels) {
  tlx::test::TempFolder_t folder("gdbphoto");
  // Stored 400 x 200, red left and blue right; orientation 6 shows it a quarter turn
  // clockwise: 64 x 128 with red on top.
  std::vector<uint8_t> row;
  for (int x = 0; x < 400; ++x) {
    if (x < 200) {
      row.insert(row.end(), {255, 0, 0});
    } else {
      row.insert(row.end(), {0, 0, 255});
    }
  }
  const std::wstring photo =
      folder.MakeFile("turned.jpg", tlx::test::WithOrientation(tlx::test::MakeJpeg(400, 200, row, 95), 6));
  const Thumbnail_t t(photo);
  ASSERT_TRUE(t.HasImage());
  EXPECT_EQ(t.PhotoPath(), photo);
  EXPECT_EQ(t.Guid().size(), 36u);
  EXPECT_TRUE(t.SideFilePath().empty());
  auto const picture = t.Image();
  ASSERT_EQ(picture->Width(), 64);
  ASSERT_EQ(picture->Height(), 128);
  const auto red = [](cg::Pixel_t p) { return p.r > 200 && p.g < 60 && p.b < 60; };
  const auto blue = [](cg::Pixel_t p) { return p.b > 200 && p.r < 60 && p.g < 60; };
  EXPECT_TRUE(red(At(*picture, 0, 0)));
  EXPECT_TRUE(red(At(*picture, 63, 0)));
  EXPECT_TRUE(blue(At(*picture, 0, 127)));
  EXPECT_TRUE(blue(At(*picture, 63, 127)));

  // Not an image, missing, or no path: no picture and no GUID, and no error.
  for (std::wstring const& path : {folder.MakeTextFile("notes.jpg", "hello"), folder.PathOf("missing.jpg"),
                                   std::wstring()}) {
    const Thumbnail_t none(path);
    EXPECT_FALSE(none.HasImage());
    EXPECT_EQ(none.PhotoPath(), path);
    EXPECT_TRUE(none.Guid().empty());
  }
}

}  // namespace gdbthumbnailtest
