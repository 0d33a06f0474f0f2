// The transfer over a mounted volume, on folder trees standing for a unit's volume: paths,
// searches, folders, the block copies with their progress, cancels and failures, the cache
// synchronisation, and names that would lead out of the volume. Write protection and a
// full volume use a small tmpfs in a private mount namespace where the machine allows it.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "DSK_Media.h"
#include "FIL_File.h"
#include "GDX_DeviceXfer.h"
#include "GDX_Exception.h"
#include "GDX_FakeDeviceServices.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "WIN_FileOps.h"

namespace gdx_device_xfer_test {

namespace fs = std::filesystem;
using gdx_fake::N;
using gdx_fake::ReadAll;
using gdx_fake::RecordingMessageBox_t;
using gdx_fake::RecordingProgress_t;
using gdx_fake::W;
using gdx_fake::WriteAll;

// Counts the increments it is told, and asks for a cancel once a number of them came.
class CountingProgress_t : public RecordingProgress_t {
 public:
  // Records the step first and asks for the cancel afterwards, so the block that triggers it is
  // already counted. With cancelAfter at 1, the transfer finds the request after its first block.
  void Increment(unsigned int n) override {
    increments.push_back(n);
    RecordingProgress_t::Increment(n);
    if (cancelAfter != 0 && increments.size() >= cancelAfter && cancel != nullptr) cancel->Set();
  }
  std::vector<unsigned int> increments;
  // Zero means that no cancel is asked for, whatever the cancel pointer holds.
  std::size_t cancelAfter = 0;
  // Not owned: it points at the request object the test also hands to the transfer, and that
  // object must outlive the copy.
  thr::CancelRequested_t* cancel = nullptr;
};

// Gives each test its own temporary folder with a transfer whose root is the UNIT folder in it.
// What lies beside UNIT counts as the computer's own disk, which the tests use for local files and
// for targets outside the volume.
class GdxDeviceXfer : public ::testing::Test {
 protected:
  // Ends in a slash, the form of a volume path. UNIT itself is not created here; it appears with
  // the first file or folder a test puts below it.
  std::wstring Root() const { return W((folder.Path() / "UNIT").string()) + L"/"; }
  fs::path At(const std::string& relative) const { return folder.Path() / "UNIT" / relative; }
  // The order in which a folder is listed is not fixed, so results are sorted before they are
  // compared. Capitals come first: "B.GPX" stands before "a.gpx".
  std::vector<std::wstring> Sorted(std::vector<std::wstring> paths) const {
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Must stay declared before the transfer: members are initialised in this order, and Root()
  // reads the folder.
  tlx::test::TempFolder_t folder{"gdx_xfer_"};
  gdx::DeviceXfer_t xfer{Root(), L"My Unit"};
  // Starts unset. A test that sets it does so in its last step, since nothing here clears it
  // again.
  thr::CancelRequestedFunctor_t cancel;
};

// Pure path arithmetic on a root that need not exist. Backslashes, double slashes and "." parts
// are normalised, a leading slash still means the unit's root, and an empty path is the root
// itself.
TEST(GdxDeviceXferPaths, AbsoluteAndRelativePaths) {
  const gdx::DeviceXfer_t xfer(L"/Volumes/UNIT/", L"Unit");
  const struct {
    const wchar_t* path;
    const wchar_t* absolute;
  } cases[] = {
      {L"/Talvex/GPX/a.gpx", L"/Volumes/UNIT/Talvex/GPX/a.gpx"},
      {L"Talvex\\GPX\\a.gpx", L"/Volumes/UNIT/Talvex/GPX/a.gpx"},
      {L"Talvex//GPX/./a.gpx", L"/Volumes/UNIT/Talvex/GPX/a.gpx"},
      {L"/VOLUMES/unit/x", L"/VOLUMES/unit/x"},  // already absolute: the root's letters in any case
      {L"", L"/Volumes/UNIT/"},
  };
  for (const auto& c : cases) EXPECT_EQ(xfer.AbsolutePath(c.path), c.absolute) << c.path;
  EXPECT_EQ(xfer.RelativePath(L"/Volumes/UNIT/Talvex/a.gpx"), L"Talvex/a.gpx");
  EXPECT_EQ(xfer.RelativePath(L"/media//other\\x"), L"/media/other/x");  // outside: normalised only
}

// The tree mixes letter cases, another extension, a subfolder and three system folders, so that
// each search shows what it matches and what it leaves out.
TEST_F(GdxDeviceXfer, FindFilesOneFolderAndRecursiveSearches) {
  for (const char* file : {"Talvex/GPX/a.gpx", "Talvex/GPX/B.GPX", "Talvex/GPX/c.fit", "Talvex/GPX/sub/d.gpx",
                           "Talvex/GPX/.Trashes/e.gpx", "Talvex/GPX/sub/.spotlight/f.gpx",
                           "Talvex/GPX/Backups.backupdb/g.gpx"}) {
    WriteAll(At(file), "x");
  }
  // An entry already in the list has to survive, because a search adds to the list and does not
  // replace it.
  std::vector<std::wstring> found{L"kept"};
  xfer.FindFiles(L"Talvex/GPX/*.gpx", found);
  // Letter case does not count in the extension, and the subfolder is not entered: of the four
  // kinds of candidates only a.gpx and B.GPX match.
  EXPECT_EQ(Sorted(found), (std::vector<std::wstring>{L"Talvex/GPX/B.GPX", L"Talvex/GPX/a.gpx", L"kept"}));
  for (const wchar_t* all : {L"Talvex/GPX/*.*", L"Talvex/GPX/*"}) {
    found.clear();
    xfer.FindFiles(all, found);
    // Both patterns mean all files of the folder: a.gpx, B.GPX and c.fit. The three folders in it
    // are not counted.
    EXPECT_EQ(found.size(), 3u) << all;
  }
  found.clear();
  xfer.FindFiles(L"talvex/gpx/*.gpx", found);  // the folder in other letters
  EXPECT_EQ(found.size(), 2u);
  found.clear();
  xfer.FindFiles(L"Talvex/GPX/a.gpx", found);
  // A path without a wildcard finds that one file, and a missing one adds nothing and raises no
  // error.
  xfer.FindFiles(L"Talvex/GPX/missing.gpx", found);
  EXPECT_EQ(found, std::vector<std::wstring>{L"Talvex/GPX/a.gpx"});
  found.clear();
  // The recursive search reaches sub/d.gpx but skips what lies in .Trashes, .spotlight and
  // Backups.backupdb.
  xfer.RecursiveFindFiles(L"Talvex/*.gpx", found);
  EXPECT_EQ(Sorted(found),
            (std::vector<std::wstring>{L"Talvex/GPX/B.GPX", L"Talvex/GPX/a.gpx", L"Talvex/GPX/sub/d.gpx"}));

  // 50 levels counting the searched folder: a file in the 50th is found, in the 51st not.
  fs::path deep = At("deep");
  // Writes one file on each level before going one deeper, so the number of files found equals the
  // number of levels searched.
  for (int level = 1; level <= 51; ++level) {
    WriteAll(deep / std::string("f").append(std::to_string(level)).append(".txt"), "x");
    deep /= "d";
  }
  found.clear();
  xfer.RecursiveFindFiles(L"deep/*.txt", found);
  EXPECT_EQ(found.size(), 50u);
}

// Walks through the life of a folder in order, each step using what the one before left: create,
// measure, open, date, rename, remove.
TEST_F(GdxDeviceXfer, FoldersSizesAndRemoval) {
  // The text after the last slash is taken for a file name, so this creates Talvex alone. The
  // closing slash in the second call makes New a folder too.
  xfer.CreateDirectory(L"Talvex/New");
  EXPECT_TRUE(fs::is_directory(At("Talvex")));
  EXPECT_FALSE(fs::exists(At("Talvex/New")));
  xfer.CreateDirectory(L"Talvex/New/");
  EXPECT_TRUE(fs::is_directory(At("Talvex/New")));
  WriteAll(At("Talvex/New/a.bin"), std::string(10, 'a'));
  WriteAll(At("Talvex/New/x/b.bin"), std::string(5, 'b'));
  xfer.CreateDirectory(L"Talvex/New/a.bin");  // a file there: nothing happens
  EXPECT_TRUE(xfer.FileExists(L"Talvex/New/a.bin"));
  EXPECT_FALSE(xfer.FileExists(L"Talvex/New"));
  EXPECT_TRUE(xfer.DirectoryExists(L"Talvex/New"));
  EXPECT_EQ(xfer.FileSize(L"Talvex/New/a.bin"), 10u);
  // The sum goes down into subfolders: 10 bytes of a.bin and 5 of x/b.bin.
  EXPECT_EQ(xfer.DirectorySize(L"Talvex"), 15u);
  // Asking about a missing file is an error for its size and date, while the plain existence
  // checks and the removals below take a missing file quietly.
  EXPECT_THROW(xfer.FileSize(L"Talvex/none"), gdx::CommunicationsError_t);
  EXPECT_THROW(xfer.ModificationDate(L"Talvex/none"), gdx::CommunicationsError_t);
  EXPECT_THROW(xfer.MediaPointer(L"Talvex/none", true, L"", cancel), gdx::FileNotFound_t);
  {
    // A disk image on the unit as a medium of its own.
    const std::shared_ptr<dsk::Media_t> media = xfer.MediaPointer(L"Talvex/New/a.bin", true, L"", cancel);
    // The medium lives in a block of its own, so this handle on a.bin is gone before the file is
    // dated, renamed and removed.
    ASSERT_TRUE(media);
    EXPECT_EQ(media->Size(), 10u);
    EXPECT_TRUE(media->IsReadOnly());
  }
  const glo::Time_t when(1500000000);
  // Sets the date and then reads it back as the same value, which the cache synchronisation relies
  // on when it compares times.
  EXPECT_TRUE(xfer.ModificationDate(L"Talvex/New/a.bin", when));
  EXPECT_EQ(xfer.ModificationDate(L"Talvex/New/a.bin"), when);
  xfer.RenameFile(L"Talvex/New/a.bin", L"Talvex/New/c.bin");
  EXPECT_TRUE(xfer.FileExists(L"Talvex/New/c.bin"));
  xfer.RemoveFile(L"Talvex/New/c.bin");
  xfer.RemoveFile(L"Talvex/New/c.bin");  // already gone: no error
  xfer.RemoveFolderAndContents(L"Talvex/New");
  // The second removal finds no folder and must pass, as with a single file.
  xfer.RemoveFolderAndContents(L"Talvex/New");
  EXPECT_FALSE(fs::exists(At("Talvex/New")));
  // Opening a missing file gives an empty result and does not throw.
  EXPECT_FALSE(xfer.OpenReadOnlyFile(L"Talvex/none"));
}

// Puts a file beside the volume and tries to reach it by parent steps, by a link to the file and
// by a link to its folder. The paths must count as missing for the existence check and be refused
// for reading and removing.
TEST_F(GdxDeviceXfer, NamesFromTheUnitStayInsideTheVolume) {
  WriteAll(folder.Path() / "secret.txt", "secret");
  WriteAll(At("Talvex/a.txt"), "a");
  fs::create_symlink(folder.Path() / "secret.txt", At("Talvex/link.txt"));
  fs::create_symlink(folder.Path(), At("Talvex/out"));
  // The four paths would all end at secret.txt if they were followed: two climb with "..", one is
  // the link itself and one passes through the linked folder.
  for (const wchar_t* path : {L"Talvex/../../secret.txt", L"../secret.txt", L"Talvex/link.txt", L"Talvex/out/secret.txt"}) {
    EXPECT_FALSE(xfer.FileExists(path)) << path;
    RecordingProgress_t progress;
    EXPECT_THROW(xfer.ReceiveFile(path, W((folder.Path() / "got").string()), progress, cancel),
                 gdx::CommunicationsError_t)
        << path;
    EXPECT_THROW(xfer.RemoveFile(path), gdx::CommunicationsError_t) << path;
  }
  EXPECT_TRUE(fs::exists(folder.Path() / "secret.txt"));
  EXPECT_FALSE(fs::exists(folder.Path() / "got"));
  // A path elsewhere on the computer is no path on the unit.
  EXPECT_FALSE(xfer.FileExists(W((folder.Path() / "secret.txt").string())));
  std::vector<std::wstring> found;
  xfer.RecursiveFindFiles(L"Talvex/*.txt", found);
  EXPECT_EQ(found, std::vector<std::wstring>{L"Talvex/a.txt"});  // links are not listed
  EXPECT_THROW(xfer.RemoveFolderAndContents(L""), gdx::CommunicationsError_t);  // never the root
  EXPECT_TRUE(fs::exists(At("Talvex/a.txt")));
}

// Receives a file of two full blocks and a rest, then an empty one, then one that is cancelled,
// and checks both the bytes and the progress told along the way.
TEST_F(GdxDeviceXfer, ReceiveCopiesInBlocksWithPhaseThirteen) {
  // One block is 0x100000 bytes, or 1048576. With 17 more after two blocks the size is 2097169, so
  // the last block is a short one.
  const std::string bytes(2 * 0x100000 + 17, 'r');
  WriteAll(At("Talvex/GPX/big.gpx"), bytes);
  WriteAll(At("Talvex/GPX/empty.gpx"), "");
  CountingProgress_t progress;
  // Neither local nor sub exists yet: receiving has to create the folders of the local file.
  const std::wstring local = W((folder.Path() / "local" / "sub" / "big.gpx").string());
  xfer.ReceiveFile(L"Talvex/GPX/big.gpx", local, progress, cancel);
  EXPECT_EQ(ReadAll(N(local)), bytes);
  ASSERT_EQ(progress.phases.size(), 1u);
  // The total is the size plus 2, here 2097171, so the three increments alone do not complete the
  // phase. The extra 2 also keeps the total of an empty file above zero.
  EXPECT_EQ(progress.phases[0], std::make_pair(13, static_cast<unsigned int>(bytes.size() + 2)));
  EXPECT_EQ(progress.increments, (std::vector<unsigned int>{0x100000, 0x100000, 17}));

  RecordingProgress_t empty;
  // Uses the same local path on purpose: the longer contents from before must be gone, not just
  // overwritten at the start.
  xfer.ReceiveFile(L"Talvex/GPX/empty.gpx", local, empty, cancel);
  EXPECT_EQ(ReadAll(N(local)), "");
  EXPECT_EQ(empty.phases[0], std::make_pair(13, 2u));

  // A cancel after the first block removes the partial local file.
  CountingProgress_t cancelled;
  cancelled.cancelAfter = 1;
  cancelled.cancel = &cancel;
  EXPECT_THROW(xfer.ReceiveFile(L"Talvex/GPX/big.gpx", local, cancelled, cancel), glo::Terminate_t);
  EXPECT_FALSE(fs::exists(N(local)));
}

// New contents go to a "_tmp" file beside the target and take its name at the end. That is why a
// cancel half way leaves the old file whole.
TEST_F(GdxDeviceXfer, SendReplacesAndACancelKeepsTheOldFile) {
  WriteAll(At("Talvex/GPX/current.gpx"), "old contents");
  const fs::path source = folder.Path() / "new.gpx";
  // Just over one block, so there is a point between two blocks at which a cancel can be noticed.
  const std::string bytes(0x100000 + 5, 'n');
  WriteAll(source, bytes);
  {
    fil::File_t file(W(source.string()), fil::FileIntf_t::eOpenForRead);
    RecordingProgress_t progress;
    xfer.SendFile(file, L"Talvex/GPX/current.gpx", progress, cancel);
    EXPECT_TRUE(progress.phases.empty());  // the caller sets the phase
  }
  EXPECT_EQ(ReadAll(At("Talvex/GPX/current.gpx")), bytes);
  EXPECT_FALSE(fs::exists(At("Talvex/GPX/current.gpx_tmp")));
  {
    // Into a folder that does not exist yet.
    fil::File_t file(W(source.string()), fil::FileIntf_t::eOpenForRead);
    RecordingProgress_t progress;
    // Sending creates the missing folder of the target by itself.
    xfer.SendFile(file, L"Talvex/New/x.gpx", progress, cancel);
    EXPECT_EQ(ReadAll(At("Talvex/New/x.gpx")), bytes);
  }

  // Puts the old contents back first, since the successful send above replaced them and the
  // cancelled one has to show that they stay.
  WriteAll(At("Talvex/GPX/current.gpx"), "old contents");
  fil::File_t file(W(source.string()), fil::FileIntf_t::eOpenForRead);
  CountingProgress_t progress;
  progress.cancelAfter = 1;
  progress.cancel = &cancel;
  EXPECT_THROW(xfer.SendFile(file, L"Talvex/GPX/current.gpx", progress, cancel), glo::Terminate_t);
  EXPECT_EQ(ReadAll(At("Talvex/GPX/current.gpx")), "old contents");
  // The partial "_tmp" file must be removed as well, or cancelled transfers would fill the volume.
  EXPECT_FALSE(fs::exists(At("Talvex/GPX/current.gpx_tmp")));
}

// Sizes that do not fit 32 bits are refused in both directions before anything is created or any
// phase is announced.
TEST_F(GdxDeviceXfer, FilesBeyondFourGigabytesMoveNothing) {
  const fs::path huge = folder.Path() / "huge.bin";
  WriteAll(huge, "");
  // 4294967297 bytes, one more than 2 to the power of 32. Cut to 32 bits this would be 1, a wrong
  // size that looks harmless.
  fs::resize_file(huge, (1ull << 32) + 1);  // sparse: no disk space is used
  fil::File_t file(W(huge.string()), fil::FileIntf_t::eOpenForRead);
  RecordingProgress_t progress;
  EXPECT_THROW(xfer.SendFile(file, L"Talvex/huge.bin", progress, cancel), base::except::OutOfRange_t);
  EXPECT_FALSE(fs::exists(At("Talvex")));  // not even the folder or the "_tmp" file

  fs::create_directories(At("Talvex"));
  // Moved and not copied, so the file stays sparse and the test quick.
  fs::rename(huge, At("Talvex/huge.bin"));
  const std::wstring local = W((folder.Path() / "got.bin").string());
  EXPECT_THROW(xfer.ReceiveFile(L"Talvex/huge.bin", local, progress, cancel), base::except::OutOfRange_t);
  EXPECT_FALSE(fs::exists(N(local)));
  EXPECT_TRUE(progress.phases.empty());
}

// Both directions copy when the modification dates call for it and answer whether they copied.
// Each then gives the copy the date of its source, so that the next call has nothing to do.
TEST_F(GdxDeviceXfer, CacheSynchronisationBothWays) {
  WriteAll(At("Talvex/JPEG/a.jpg"), "photo");
  const std::wstring cache = W((folder.Path() / "cache" / "a.jpg").string());
  RecordingProgress_t progress;
  EXPECT_TRUE(gdx::SyncDeviceFileToCacheFile(xfer, L"Talvex/JPEG/a.jpg", cache, cancel, progress));
  // This equality is what makes the second call below return false; without it the same photo
  // would be copied each time.
  EXPECT_EQ(win::FileModificationDate(cache), xfer.ModificationDate(L"Talvex/JPEG/a.jpg"));
  EXPECT_FALSE(gdx::SyncDeviceFileToCacheFile(xfer, L"Talvex/JPEG/a.jpg", cache, cancel, progress));
  EXPECT_THROW(gdx::SyncDeviceFileToCacheFile(xfer, L"Talvex/JPEG/none.jpg", cache, cancel, progress),
               gdx::CommunicationsError_t);

  RecordingMessageBox_t box;
  EXPECT_FALSE(gdx::SyncCacheFileToDevice(xfer, cache, L"Talvex/JPEG/a.jpg", cancel, progress, box));  // equal times
  WriteAll(N(cache), "edited photo");
  // WriteAll has just given the file the current time. A fixed date makes the later comparison
  // independent of the clock.
  win::SetFileWriteTimeStamp(cache, glo::Time_t(1600000000));
  progress.phases.clear();
  // Goes to b.jpg, which is not on the unit yet, so this is a first copy and not a replacement.
  EXPECT_TRUE(gdx::SyncCacheFileToDevice(xfer, cache, L"Talvex/JPEG/b.jpg", cancel, progress, box));
  EXPECT_EQ(ReadAll(At("Talvex/JPEG/b.jpg")), "edited photo");
  // The length of "edited photo" with nothing added: in this direction the total is the plain
  // size, unlike the size plus 2 of a receive. The list was cleared above, so entry 0 belongs to
  // this call.
  EXPECT_EQ(progress.phases[0], std::make_pair(13, 12u));
  EXPECT_EQ(win::FileModificationDate(cache), xfer.ModificationDate(L"Talvex/JPEG/b.jpg"));
  EXPECT_TRUE(box.asked.empty());
}

// Runs the body in a child with a tmpfs of the options mounted at the returned folder, in
// a private mount namespace; the child's exit status is the body's result.
int InSmallTmpfs(const fs::path& point, const char* options, const std::function<int()>& body) {
  // The mount point has to exist before the fork. The parent sees just this empty folder, as the
  // mount belongs to the child's namespace and goes away with it.
  fs::create_directories(point);
  // A process of its own is needed because unshare changes the mounts of the process that calls
  // it, and the test runner must keep its own.
  const pid_t child = ::fork();
  if (child == 0) {
    // The order matters: first a namespace of its own, then all mounts made private so nothing
    // spreads back to the machine, and the tmpfs last. A failure in any of the three ends the
    // child with 77, which the test takes as a reason to skip.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", point.c_str(), "tmpfs", 0, options) != 0) {
      ::_exit(77);
    }
    int result = 1;
    // No exception may leave the child's part of the function, or a second copy of the test runner
    // would go on from there. It becomes the status 99 instead.
    try {
      result = body();
    } catch (...) {
      result = 99;
    }
    ::_exit(result);
  }
  int status = 0;
  // A failed fork, a failed wait and a child ended by a signal all give -1, which no body returns.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The checks run in the child, where a failed expectation would not reach the parent. Each check
// therefore returns its own number, and the parent compares that with 0.
TEST_F(GdxDeviceXfer, WriteProtectedAndFullVolumes) {
  const fs::path point = folder.Path() / "CARD";
  const std::wstring root = W(point.string()) + L"/";
  const fs::path local = folder.Path() / "local.bin";
  // Lies outside the tmpfs and is larger than it: 200000 bytes against 65536.
  WriteAll(local, std::string(200000, 'x'));
  const int result = InSmallTmpfs(point, "size=64k", [&]() {
    const gdx::DeviceXfer_t card(root, L"Card A");
    WriteAll(point / "Talvex" / "old.bin", std::string(10, 'o'));
    // A file that is about to be replaced gives its own bytes back, so the room for old.bin is the
    // free space plus its 10 bytes. A missing file adds nothing.
    if (card.FreeSpace(L"Talvex/old.bin") != card.FreeSpace() + 10) return 2;
    if (card.FreeSpace(L"Talvex/none.bin") != card.FreeSpace()) return 3;
    // Too big for the room there: the user is told once, the transfer ends quietly.
    RecordingMessageBox_t box;
    RecordingProgress_t progress;
    // Nothing sets this request, so a transfer that stops here stops for lack of room or for the
    // write protection.
    thr::CancelRequestedFunctor_t never;
    try {
      // Has to throw. Coming back normally would mean that the copy was accepted, which is the
      // failure number 4.
      gdx::SyncCacheFileToDevice(card, W(local.string()), L"Talvex/new.bin", never, progress, box);
      return 4;
    } catch (const glo::ExitThread_t&) {
    }
    // One message, not one for each attempt, and it must name the card so that the user knows
    // which volume is full.
    if (box.asked.size() != 1 || box.asked[0].second != 48 ||
        box.asked[0].first.find(L"Card A") == std::wstring::npos) {
      return 5;
    }
    // Neither the target nor its "_tmp" file may be left on the full volume.
    if (fs::exists(point / "Talvex" / "new.bin") || fs::exists(point / "Talvex" / "new.bin_tmp")) return 6;
    // Read-only now: creating folders, removing and sending name the path and the unit.
    if (::mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
    // True when the operation throws the communications error and its message holds both the path
    // and the display name. No exception, or a message lacking one of them, gives false.
    const auto protectedMessage = [&](const std::function<void()>& operation, const std::wstring& path) {
      try {
        operation();
      } catch (const gdx::CommunicationsError_t& error) {
        return error.Message().find(path) != std::wstring::npos && error.Message().find(L"Card A") != std::wstring::npos;
      }
      return false;
    };
    if (!protectedMessage([&] { card.CreateDirectory(L"Talvex/Sub/"); }, root + L"Talvex/Sub/")) return 7;
    if (!protectedMessage([&] { card.RemoveFile(L"Talvex/old.bin"); }, root + L"Talvex/old.bin")) return 8;
    fil::File_t file(W(local.string()), fil::FileIntf_t::eOpenForRead);
    // The error names the "_tmp" path, because that is the file a send writes first; old.bin
    // itself is not touched yet.
    if (!protectedMessage([&] { card.SendFile(file, L"Talvex/old.bin", progress, never); },
                          root + L"Talvex/old.bin_tmp")) {
      return 9;
    }
    return 0;
  });
  // Only 77 skips. A machine that can mount but fails a check still fails the test.
  if (result == 77) GTEST_SKIP() << "mounting a tmpfs needs root in a private mount namespace";
  EXPECT_EQ(result, 0) << "2, 3: free space; 4-6: the full volume; 7-9: the write-protected one";
}

}  // namespace gdx_device_xfer_test
