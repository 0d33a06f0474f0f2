/*
 * Drives the zip layer end to end: sources are written to a scratch folder, packed with ZipFile_t
 * and unpacked with UnzipFile_t, and the results are compared with the source data or examined
 * with independent tools. The ZipTest fixture gives a test its own folder with src and out in it,
 * and Recorder_t stands in as progress monitor, so that the order of reports and the points of
 * cancellation can be asserted. Archives that ZipFile_t would not produce are made by python's
 * zipfile or the zip tool. The recurring rule is that checks come first: a refused run leaves no
 * new file behind, and a failed one leaves the earlier archive untouched.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TLX_NamedPipe.h"
#include "ZIP_Exception.h"
#include "ZIP_ProgressMonitor.h"
#include "ZIP_UnzipFile.h"
#include "ZIP_Utilities.h"
#include "ZIP_ZipFile.h"
#include "ZipTestSupport.h"

using namespace ziptest;

namespace zip_file_test {

// Records every report as a line of text; asks to cancel once cancelAfter files have
// been started (never when it is negative).
class Recorder_t : public zip::ProgressMonitorIntf_t {
 public:
  explicit Recorder_t(int cancelAfter = -1) : mCancelAfter(cancelAfter) {}
  // The answer follows mStarted, which FileStarting raises. With cancelAfter 1 it is false until
  // the first file starts and true from then on; with 0 it is true from the outset.
  bool CancellationPending() override { return mCancelAfter >= 0 && mStarted >= mCancelAfter; }
  void Checking() override { mEvents.push_back("Checking"); }
  void CheckingComplete(unsigned int count, unsigned long long total) override {
    // Count first, then bytes, separated by single blanks. Tests compare the whole text, as in
    // "CheckingComplete 2 40010", so the format is part of what they rely on.
    mEvents.push_back("CheckingComplete " + std::to_string(count) + " " + std::to_string(total));
  }
  void Processing() override { mEvents.push_back("Processing"); }
  void ProcessingComplete() override { mEvents.emplace_back("ProcessingComplete"); }
  void ProcessingFailed() override { mEvents.emplace_back("ProcessingFailed"); }
  void FileStarting(std::wstring const& name, unsigned long long bytes) override {
    // Counted at the start and not at completion, so a cancel request is already pending while the
    // file that triggered it is still being handled.
    ++mStarted;
    mEvents.push_back("FileStarting " + N(name) + " " + std::to_string(bytes));
  }
  // Only the sum is kept. How the bytes are split over calls is left open, so no event is recorded
  // and the positions in mEvents do not depend on it.
  void FileBytesWritten(unsigned long bytes) override { mBytes += bytes; }
  void FileComplete() override { mEvents.push_back("FileComplete"); }

  // Matches the beginning of an event, since rfind with position 0 can only succeed there.
  // "Processing" therefore also finds "ProcessingComplete" and "ProcessingFailed", and a false
  // result for it shows that none of the three was reported.
  bool Has(std::string const& prefix) const {
    return std::any_of(mEvents.begin(), mEvents.end(),
                       [&](std::string const& e) { return e.rfind(prefix, 0) == 0; });
  }

  std::vector<std::string> mEvents;
  unsigned long long mBytes = 0;
  int mStarted = 0;

 private:
  int mCancelAfter;
};

// The names of an archive's entries, sorted (zipinfo -1).
std::vector<std::string> EntryNames(std::string const& archive) {
  std::string out;
  // The exit status is not looked at. A tool that fails shows up in the caller's comparison,
  // through a list that differs from the expected one.
  RunTool({"zipinfo", "-1", archive}, &out);
  std::vector<std::string> names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) names.push_back(line);
  // Sorting makes the comparison independent of the order in the archive. Expected lists must be
  // in byte order too, for example "/sub/deeper/d.txt" before "/sub/in%20sub.txt" before
  // "/top.txt".
  std::sort(names.begin(), names.end());
  return names;
}

// unzip -t decompresses the entries and compares their checksums without writing files; exit
// status 0 means that it found no error.
bool ArchiveTestsClean(std::string const& archive) { return RunTool({"unzip", "-t", "-qq", archive}) == 0; }

// Makes an archive with python's zipfile. Each entry is "name", contents and whether it
// is recorded as a symbolic link; comment is the archive comment.
struct Entry_t {
  std::string name;
  std::string data;
  // When set, the entry gets the Unix mode of a symbolic link and data is the link's target
  // instead of file contents.
  bool link = false;
};
void MakeArchiveWithPython(std::string const& archive, std::vector<Entry_t> const& entries,
                           std::string const& comment = std::string()) {
  // Arguments: archive, comment, then name, data and "link" or "file" for each entry.
  static const std::string script =
      "import zipfile,sys\n"
      "a=sys.argv\n"
      "z=zipfile.ZipFile(a[1],'w')\n"
      "for k in range(3,len(a),3):\n"
      "  i=zipfile.ZipInfo(a[k])\n"
      "  if a[k+2]=='link':\n"
      "    i.external_attr=(0o120777<<16)\n"
      "    i.create_system=3\n"
      "  z.writestr(i,a[k+1])\n"
      "z.comment=a[2].encode()\n"
      "z.close()\n";
  // With -c, python puts "-c" in argv[0], so the archive is argv[1], the comment argv[2] and the
  // entries start at 3. An empty comment must still be passed, or the entry triples would shift by
  // one.
  std::vector<std::string> command{"python3", "-c", script, archive, comment};
  for (auto const& e : entries) {
    command.push_back(e.name);
    command.push_back(e.data);
    command.push_back(e.link ? "link" : "file");
  }
  // A fatal assertion returns from this function only, and it needs the function to return void.
  // The calling test goes on after such a failure.
  ASSERT_EQ(RunTool(command), 0);
}

// The test framework builds a new fixture object for each test, so tests share no files and may
// reuse names such as a.zip.
class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths below
    // an empty folder name.
    ASSERT_FALSE(mDir.Path().empty());
    MakeDir(mDir / "src");
    MakeDir(mDir / "out");
  }
  ScratchFolder_t mDir;
};

TEST_F(ZipTest, EncodesFileNamesAndMarksTheArchiveAndExtractsThemBack) {
  WriteFile(mDir / "src/a b%.txt", "first file");
  WriteFile(mDir / "src/plain.bin", std::string(40000, 'x'));
  const std::string archive = mDir / "a.zip";
  Recorder_t zipMonitor;
  zip::ZipFile_t z(W(archive));
  z.mProgressMonitor = &zipMonitor;
  z.AddFile(W(mDir / "src/a b%.txt"), L"files/");
  // An empty folder puts the entry at the top level. The sizes are 10 bytes for "first file" and
  // 40000 here, which gives the 40010 expected below.
  z.AddFile(W(mDir / "src/plain.bin"), L"");
  z.Zip();

  // The blank becomes %20 and the percent sign itself %25. Escaping the percent sign is what lets
  // decoding restore the name without ambiguity.
  EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{"files/a%20b%25.txt", "plain.bin"}));
  std::string listing;
  RunTool({"zipinfo", "-z", archive}, &listing);
  // The archive comment is the mark that tells extraction to decode names. The added leading
  // newline lets the search match a complete line even if the comment is the first line of the
  // listing.
  EXPECT_NE(("\n" + listing).find("\nDecode Filenames\n"), std::string::npos) << listing;
  EXPECT_TRUE(ArchiveTestsClean(archive));
  EXPECT_EQ(zipMonitor.mEvents.front(), "Checking");
  EXPECT_EQ(zipMonitor.mEvents[1], "CheckingComplete 2 40010");
  EXPECT_EQ(zipMonitor.mEvents[2], "Processing");
  EXPECT_EQ(zipMonitor.mEvents.back(), "ProcessingComplete");
  EXPECT_EQ(zipMonitor.mBytes, 40010u);

  Recorder_t unzipMonitor;
  zip::Factory_t factory;
  auto unzip = factory.CreateUnzipFile(W(archive));
  unzip->ProgressMonitor(unzipMonitor);
  unzip->Unzip(W(mDir / "out"));
  EXPECT_EQ(ReadFile(mDir / "out/files/a b%.txt"), "first file");
  EXPECT_EQ(ReadFile(mDir / "out/plain.bin"), std::string(40000, 'x'));
  EXPECT_EQ(unzipMonitor.mEvents.front(), "Checking");
  EXPECT_EQ(unzipMonitor.mEvents[1], "CheckingComplete 2 40010");
  // The monitor is given the name as stored, still encoded, although the file on disk has the
  // decoded name.
  EXPECT_TRUE(unzipMonitor.Has("FileStarting files/a%20b%25.txt 10"));
  EXPECT_EQ(unzipMonitor.mEvents.back(), "ProcessingComplete");
  EXPECT_EQ(unzipMonitor.mBytes, 40010u);

  unsigned int count = 0;
  unsigned long long total = 0;
  // Size information can still be asked for after an extraction with the same object, and it
  // agrees with what the monitor was told.
  unzip->GetSizeInfo(count, total);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(total, 40010u);
}

TEST_F(ZipTest, AddDirectoryNamesEntriesBelowTheArchiveFolder) {
  MakeDir(mDir / "src/sub");
  MakeDir(mDir / "src/sub/deeper");
  WriteFile(mDir / "src/top.txt", "top");
  WriteFile(mDir / "src/sub/in sub.txt", "in sub");
  WriteFile(mDir / "src/sub/deeper/d.txt", "deep");
  // A link back up the tree must not make the walk endless.
  ASSERT_EQ(::symlink("..", (mDir / "src/sub/loop").c_str()), 0);

  // With an empty archive folder the names start with a slash, because the path below the source
  // folder is appended to nothing. Extraction still places them inside the output folder.
  struct Case_t {
    std::wstring archiveFolder;
    std::vector<std::string> names;
  } const cases[] = {
      {L"", {"/sub/deeper/d.txt", "/sub/in%20sub.txt", "/top.txt"}},
      {L"data/", {"data/sub/deeper/d.txt", "data/sub/in%20sub.txt", "data/top.txt"}},
  };
  int n = 0;
  for (auto const& c : cases) {
    // n is raised here, so the output folder made below has the next number: dir0.zip is extracted
    // to out1 and dir1.zip to out2.
    const std::string archive = mDir / ("dir" + std::to_string(n++) + ".zip");
    zip::ZipFile_t z(W(archive));
    z.AddDirectory(W(mDir / "src/"), c.archiveFolder, L"*");
    // Files of a folder come before those of its sub-folders.
    ASSERT_EQ(z.Files().size(), 3u);
    // The source folder was passed with a trailing slash, yet the path has a single one. The
    // pattern case below passes the folder without it, so both forms have to work.
    EXPECT_EQ(N(z.Files()[0].first), mDir / "src/top.txt");
    z.Zip();
    EXPECT_EQ(EntryNames(archive), c.names);
    EXPECT_TRUE(ArchiveTestsClean(archive)) << N(c.archiveFolder);

    const std::string out = mDir / ("out" + std::to_string(n));
    MakeDir(out);
    zip::UnzipFile_t(W(archive)).Unzip(W(out));
    const std::string base = out + (c.archiveFolder.empty() ? "" : "/data");
    EXPECT_EQ(ReadFile(base + "/top.txt"), "top");
    EXPECT_EQ(ReadFile(base + "/sub/in sub.txt"), "in sub");
    EXPECT_EQ(ReadFile(base + "/sub/deeper/d.txt"), "deep");
  }

  // The pattern selects files at every level.
  zip::ZipFile_t z(W(mDir / "pattern.zip"));
  // Only d.txt fits the pattern. It lies below "sub", which does not fit, so the pattern applies
  // to files and does not keep the walk out of folders.
  z.AddDirectory(W(mDir / "src"), L"p", L"d*.txt");
  ASSERT_EQ(z.Files().size(), 1u);
  // The second member of a Files() pair is the folder in the archive, ending in a slash and
  // without the file name.
  EXPECT_EQ(N(z.Files()[0].second), "p/sub/deeper/");
}

TEST_F(ZipTest, CheckingErrorsComeBeforeTheArchiveIsWritten) {
  WriteFile(mDir / "src/here.txt", "here");
  const std::string archive = mDir / "m.zip";
  {
    Recorder_t monitor;
    zip::ZipFile_t z(W(archive));
    z.mProgressMonitor = &monitor;
    z.AddFile(W(mDir / "src/here.txt"), L"");
    z.AddFile(W(mDir / "src/missing.txt"), L"");
    // A plain try block is used because the path carried by the exception is checked as well. FAIL
    // leaves the test if Zip returns normally.
    try {
      z.Zip();
      FAIL() << "no error";
    } catch (zip::InvalidFileException_t const& e) {
      EXPECT_EQ(N(e.Path()), mDir / "src/missing.txt");
    }
    EXPECT_FALSE(Exists(archive));
    // Reporting stopped in the checking phase: the missing second file is noticed before the good
    // first one is packed.
    EXPECT_FALSE(monitor.Has("Processing"));
  }
  {
    zip::ZipFile_t z(W(archive));
    z.mIgnoreMissingFiles = true;
    z.AddFile(W(mDir / "src/missing.txt"), L"");
    z.AddFile(W(mDir / "src/here.txt"), L"");
    z.Zip();
    // Zip itself removes the missing file from the list, which goes from two entries to one.
    EXPECT_EQ(z.Files().size(), 1u);
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"here.txt"});
  }
  {
    // An existing archive stays unless overwriting is asked for.
    zip::ZipFile_t z(W(archive));
    z.AddFile(W(mDir / "src/here.txt"), L"again");
    EXPECT_THROW(z.Zip(), zip::FileAlreadyExistsException_t);
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"here.txt"});
    // The same object can be run again after the refusal. Overwriting replaces the archive as a
    // whole: here.txt at the top level is gone and only again/here.txt remains.
    z.mOverwriteExisting = true;
    z.Zip();
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"again/here.txt"});
  }
  // Two unusable targets: a path whose folder does not exist, and a path that is itself a folder.
  for (std::string const& bad : {mDir / "nofolder/x.zip", mDir / "src"}) {
    zip::ZipFile_t z(W(bad));
    z.AddFile(W(mDir / "src/here.txt"), L"");
    EXPECT_THROW(z.Zip(), zip::InvalidZipFileException_t) << bad;
  }
}

TEST_F(ZipTest, CompressionLevelZeroStoresAndTheDefaultDeflates) {
  WriteFile(mDir / "src/text.txt", std::string(5000, 'a'));
  for (int level : {0, -1}) {
    // Level 0 writes l1.zip and level -1 writes l0.zip, so the two runs do not meet the same
    // archive.
    const std::string archive = mDir / ("l" + std::to_string(level + 1) + ".zip");
    zip::ZipFile_t z(W(archive));
    z.mCompressionLevel = level;
    z.AddFile(W(mDir / "src/text.txt"), L"");
    z.Zip();
    std::string method;
    RunTool({"python3", "-c",
             "import zipfile,sys; print(zipfile.ZipFile(sys.argv[1]).infolist()[0].compress_type)", archive},
            &method);
    // Method 0 is stored and 8 is deflated; the newline comes from python's print.
    EXPECT_EQ(method, level == 0 ? "0\n" : "8\n");
    EXPECT_TRUE(ArchiveTestsClean(archive));
  }
}

// The system's zip library cannot encrypt or decrypt correctly: a password is refused
// before anything is written, and encrypted archives of other tools do not extract.
TEST_F(ZipTest, PasswordsAreRefusedInsteadOfWritingUnreadableArchives) {
  WriteFile(mDir / "src/secret.txt", "secret contents");
  const std::string archive = mDir / "p.zip";
  Recorder_t monitor;
  zip::ZipFile_t z(W(archive));
  z.mProgressMonitor = &monitor;
  z.mPassword = L"password";
  z.AddFile(W(mDir / "src/secret.txt"), L"");
  EXPECT_THROW(z.Zip(), zip::InvalidZipFileFormatException_t);
  EXPECT_FALSE(Exists(archive));
  EXPECT_FALSE(monitor.Has("Processing"));

  // env -C runs zip inside src, so the entry is named plainly secret.txt and would land at
  // out/secret.txt if it were extracted.
  ASSERT_EQ(RunTool({"env", "-C", mDir / "src", "zip", "-q", "-P", "password", archive, "secret.txt"}), 0);
  // The correct password and an empty one have to fail alike, and neither may leave a partly
  // written file.
  for (std::wstring const& password : {std::wstring(L"password"), std::wstring()}) {
    zip::UnzipFile_t u(W(archive));
    u.Password(password);
    EXPECT_THROW(u.Unzip(W(mDir / "out")), zip::InvalidZipFileFormatException_t);
    EXPECT_FALSE(Exists(mDir / "out/secret.txt"));
  }
}

// A run that fails half-way leaves the earlier archive as it was and no temporary file.
TEST_F(ZipTest, AFailedRunKeepsTheEarlierArchive) {
  WriteFile(mDir / "src/1.txt", "one");
  WriteFile(mDir / "src/2.txt", "two");
  const std::string archive = mDir / "keep.zip";
  {
    zip::ZipFile_t z(W(archive));
    z.AddFile(W(mDir / "src/1.txt"), L"old");
    z.Zip();
  }
  // Kept as raw bytes, so that the comparison after the failed run shows any change at all, not
  // merely a change in the list of entries.
  const std::string before = ReadFile(archive);

  // The second source disappears after the check, while the first one is being added.
  class Vanish_t : public Recorder_t {
   public:
    explicit Vanish_t(std::string path) : mPath(std::move(path)) {}
    // Called once 1.txt is packed. Both sources have passed the check by then, so deleting 2.txt
    // makes the run fail in its writing phase and not in its checking phase.
    void FileComplete() override {
      ::unlink(mPath.c_str());
      Recorder_t::FileComplete();
    }
    std::string mPath;
  } monitor(mDir / "src/2.txt");
  zip::ZipFile_t z(W(archive));
  z.mOverwriteExisting = true;
  z.mProgressMonitor = &monitor;
  z.AddFile(W(mDir / "src/1.txt"), L"new");
  z.AddFile(W(mDir / "src/2.txt"), L"new");
  EXPECT_THROW(z.Zip(), zip::Exception_t);
  EXPECT_TRUE(monitor.Has("ProcessingFailed"));
  EXPECT_EQ(ReadFile(archive), before);
  std::string listing;
  // Looks for names that begin with a dot directly in the scratch folder, which is where the
  // archive lies.
  RunTool({"find", mDir.Path(), "-maxdepth", "1", "-name", ".*"}, &listing);
  EXPECT_EQ(listing, "") << "a temporary file was left";
}

TEST_F(ZipTest, CancellingKeepsAValidArchiveOfTheFilesSoFar) {
  WriteFile(mDir / "src/1.txt", "one");
  WriteFile(mDir / "src/2.txt", "two");
  WriteFile(mDir / "src/3.txt", "three");
  const std::string archive = mDir / "c.zip";
  // The request is pending as soon as 1.txt has started, yet 1.txt ends up complete in the
  // archive: a file in progress is finished and the next one is not begun.
  Recorder_t monitor(1);
  zip::ZipFile_t z(W(archive));
  z.mProgressMonitor = &monitor;
  // The slash operator binds tighter than the plus, so the folder path is built first and the name
  // is then appended to it.
  for (auto name : {"1.txt", "2.txt", "3.txt"}) z.AddFile(W(mDir / "src/" + name), L"");
  z.Zip();
  EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"1.txt"});
  EXPECT_TRUE(ArchiveTestsClean(archive));
  EXPECT_FALSE(monitor.Has("ProcessingComplete"));
  // A cancelled run returns without an exception and reports neither an end nor a failure, so a
  // monitor cannot count on receiving one of the two.
  EXPECT_FALSE(monitor.Has("ProcessingFailed"));

  // Extraction stops between entries the same way, without time stamps or completion.
  const std::string full = mDir / "full.zip";
  zip::ZipFile_t all(W(full));
  for (auto name : {"1.txt", "2.txt", "3.txt"}) all.AddFile(W(mDir / "src/" + name), L"");
  all.Zip();
  Recorder_t unzipMonitor(2);
  zip::UnzipFile_t u(W(full));
  u.ProgressMonitor(unzipMonitor);
  u.Unzip(W(mDir / "out"));
  EXPECT_EQ(unzipMonitor.mStarted, 2);
  EXPECT_FALSE(unzipMonitor.Has("ProcessingComplete"));
  EXPECT_TRUE(Exists(mDir / "out/2.txt"));
  EXPECT_FALSE(Exists(mDir / "out/3.txt"));
}

TEST_F(ZipTest, ArchivesOfOtherToolsKeepTheirNames) {
  // The file name really contains "%20". Without the archive comment the name must be taken
  // literally, and decoding it would create "a b.txt" instead.
  WriteFile(mDir / "src/a%20b.txt", "percent");
  MakeDir(mDir / "src/dir");
  WriteFile(mDir / "src/dir/in.txt", "inside");
  const std::string archive = mDir / "tool.zip";
  ASSERT_EQ(RunTool({"env", "-C", mDir / "src", "zip", "-q", "-r", archive, "a%20b.txt", "dir"}), 0);
  zip::UnzipFile_t(W(archive)).Unzip(W(mDir / "out"));
  EXPECT_EQ(ReadFile(mDir / "out/a%20b.txt"), "percent");
  EXPECT_EQ(ReadFile(mDir / "out/dir/in.txt"), "inside");
  EXPECT_FALSE(Exists(mDir / "out/a b.txt"));
}

TEST_F(ZipTest, ExtractionChecksArchiveFolderAndSpaceFirst) {
  WriteFile(mDir / "src/f.txt", std::string(1000, 'f'));
  const std::string archive = mDir / "s.zip";
  zip::ZipFile_t z(W(archive));
  z.AddFile(W(mDir / "src/f.txt"), L"");
  z.Zip();

  {
    Recorder_t monitor;
    zip::UnzipFile_t u(W(archive));
    u.ProgressMonitor(monitor);
    // A missing output folder is an error and is not created. It is noticed before the sizes are
    // reported, as the check on the monitor below shows.
    EXPECT_THROW(u.Unzip(W(mDir / "missing")), zip::InvalidOutputDirectoryException_t);
    EXPECT_THROW(zip::UnzipFile_t(W(mDir / "none.zip")).Unzip(W(mDir / "out")),
                 zip::InvalidZipFileException_t);
    EXPECT_FALSE(monitor.Has("CheckingComplete"));
  }

  // A static variable can be used in the lambda without a capture. It is read at the time of the
  // query, so later assignments take effect without setting the query again.
  static uint64_t free = 0;
  zip::detail::SetFreeSpaceQuery([](std::wstring const&) -> uint64_t { return free; });
  // One byte less than the 1000 bytes that the entry needs.
  free = 999;
  {
    Recorder_t monitor;
    zip::UnzipFile_t u(W(archive));
    u.ProgressMonitor(monitor);
    EXPECT_THROW(u.Unzip(W(mDir / "out")), zip::NotEnoughSpaceException_t);
    EXPECT_FALSE(monitor.Has("Processing"));
    EXPECT_FALSE(Exists(mDir / "out/f.txt"));
  }
  free = 1000;  // equal is enough
  zip::UnzipFile_t(W(archive)).Unzip(W(mDir / "out"));
  // The query was set through a free function and not on one object, so it is taken back here to
  // keep it from affecting later extractions.
  zip::detail::SetFreeSpaceQuery(nullptr);
  EXPECT_EQ(ReadFile(mDir / "out/f.txt"), std::string(1000, 'f'));
}

// A named pipe no one writes to as the archive is refused at once.
TEST_F(ZipTest, NamedPipeArchivesAreRefusedWithoutBlocking) {
  const std::string fifo = mDir / "pipe.zip";
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  tlx::test::WithinTimeOnPipe(fifo, [&] {
    unsigned int count = 0;
    unsigned long long bytes = 0;
    // An ordinary open of a pipe for reading waits until a writer appears. Both calls have to read
    // the archive, so both are tried.
    EXPECT_THROW(zip::UnzipFile_t(W(fifo)).GetSizeInfo(count, bytes), zip::Exception_t);
    EXPECT_THROW(zip::UnzipFile_t(W(fifo)).Unzip(W(mDir.Path())), zip::Exception_t);
  });
}

TEST_F(ZipTest, DosDatesAndTheModificationTimeRoundTrip) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 1 January 1980, the first date that a
  // DOS time stamp can hold. A tm_isdst of -1 leaves it to mktime to find out about daylight
  // saving.
  t.tm_year = 80;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  const time_t start1980 = std::mktime(&t);
  const std::string file = mDir / "src/old.txt";
  WriteFile(file, "old");
  auto setTime = [&](time_t when) {
    // The first element is the access time and the second the modification time; both are set to
    // whole seconds.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  std::tm local{};
  unsigned long dos = 0;
  setTime(start1980);
  zip::GetFileTime(W(file), local, dos);
  // The date is in the upper 16 bits as (year - 1980) * 512 + month * 32 + day, here 0 + 32 + 1 =
  // 33. The time in the lower bits is 0 at midnight.
  EXPECT_EQ(dos, 33ul << 16);
  setTime(start1980 - 86400 * 400);  // before 1980: stored as the first day the form has
  zip::GetFileTime(W(file), local, dos);
  EXPECT_EQ(dos, 33ul << 16);
  EXPECT_THROW(zip::GetFileTime(W(mDir / "src/none"), local, dos), zip::InvalidFileException_t);

  // 2021-06-15 13:45:58 local time keeps its even seconds through an archive.
  std::tm summer{};
  summer.tm_year = 121;
  summer.tm_mon = 5;
  summer.tm_mday = 15;
  summer.tm_hour = 13;
  summer.tm_min = 45;
  summer.tm_sec = 58;
  summer.tm_isdst = -1;
  const time_t when = std::mktime(&summer);
  setTime(when);
  zip::GetFileTime(W(file), local, dos);
  // 2021 - 1980 = 41 and June is 6, which gives the date 20992 + 192 + 15 = 21199. The time is
  // 26624 + 1440 + 29 = 28093; the 29 stands for 58 seconds, as the format counts in steps of two.
  EXPECT_EQ(dos, ((41ul * 512 + 6 * 32 + 15) << 16) + 13 * 2048 + 45 * 32 + 29);
  const std::string archive = mDir / "t.zip";
  zip::ZipFile_t z(W(archive));
  z.AddFile(W(file), L"dated");
  z.Zip();
  zip::UnzipFile_t(W(archive)).Unzip(W(mDir / "out"));
  struct stat st {};
  ASSERT_EQ(::stat((mDir / "out/dated/old.txt").c_str(), &st), 0);
  // The time comes back to the exact second only because 58 is even; an odd second could not be
  // held by the DOS form.
  EXPECT_EQ(st.st_mtim.tv_sec, when);
}

// Entries that try to leave the output folder: none of them may write outside it.
TEST_F(ZipTest, EntriesNeverLeaveTheOutputFolder) {
  const std::string out = mDir / "out";
  MakeDir(mDir / "victim");
  struct Case_t {
    const char* what;
    std::vector<Entry_t> entries;
    std::string comment;
    bool refused;                // the run fails with InvalidZipFileException_t
    std::string confinedTo;      // when not refused: where the data lands instead
  } const cases[] = {
      {"parent", {{"../x", "evil"}}, "", true, ""},
      {"parent inside", {{"a/../../x", "evil"}}, "", true, ""},
      {"encoded parent", {{"%2E%2E", "evil"}}, "Decode Filenames", true, ""},
      {"encoded path", {{"sub/..%2F..%2Fx", "evil"}}, "Decode Filenames", true, ""},
      {"absolute", {{mDir.Path() + "/victim/x", "evil"}}, "", false, out + mDir.Path() + "/victim/x"},
      {"sibling prefix", {{mDir.Path() + "/out_evil/x", "evil"}}, "", false,
       out + mDir.Path() + "/out_evil/x"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = mDir / "evil.zip";
    ::unlink(archive.c_str());
    MakeArchiveWithPython(archive, c.entries, c.comment);
    if (c.refused) {
      // Refusal has to hold both for a plain ".." and for one that appears only after decoding.
      // "sub/..%2F..%2Fx" becomes "sub/../../x", which would be x beside the output folder.
      EXPECT_THROW(zip::UnzipFile_t(W(archive)).Unzip(W(out)), zip::InvalidZipFileException_t);
    } else {
      zip::UnzipFile_t(W(archive)).Unzip(W(out));
      // An absolute name is not refused but appended to the output folder, so the data lands in a
      // copy of that path below out.
      EXPECT_EQ(ReadFile(c.confinedTo), "evil");
    }
    EXPECT_FALSE(Exists(mDir / "x"));
    EXPECT_FALSE(Exists(mDir / "victim/x"));
    // "out_evil" begins with the same letters as "out". A comparison of text alone would take it
    // for a path inside the output folder.
    EXPECT_FALSE(Exists(mDir / "out_evil"));
  }
  // The one name taken as it stands: a full path inside the output folder.
  const std::string archive = mDir / "inside.zip";
  ::unlink(archive.c_str());
  // The entry is expected at out/kept/x itself and not below a second copy of the path, unlike the
  // absolute names above.
  MakeArchiveWithPython(archive, {{out + "/kept/x", "fine"}});
  zip::UnzipFile_t(W(archive)).Unzip(W(out));
  EXPECT_EQ(ReadFile(out + "/kept/x"), "fine");
}

TEST_F(ZipTest, LinksNeverLeadOutOfTheOutputFolder) {
  const std::string out = mDir / "out";
  MakeDir(mDir / "victim");
  // An entry recorded as a link becomes a plain file; a later entry below it cannot pass.
  const std::string archive = mDir / "link.zip";
  // If the first entry became a real link, link/x would be written into victim. As a plain file it
  // stands where the second entry needs a folder, hence the exception about creating one.
  MakeArchiveWithPython(archive, {{"link", mDir.Path() + "/victim", true}, {"link/x", "evil"}});
  EXPECT_THROW(zip::UnzipFile_t(W(archive)).Unzip(W(out)), zip::CreateDirectoryException_t);
  struct stat st {};
  // lstat looks at the entry itself. With stat a link would be followed and its target examined
  // instead.
  ASSERT_EQ(::lstat((out + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_FALSE(Exists(mDir / "victim/x"));

  // A link already in the output folder that leads out of it is not written through,
  // nor is a link that leads nowhere.
  ASSERT_EQ(::symlink((mDir / "victim").c_str(), (out + "/door").c_str()), 0);
  ASSERT_EQ(::symlink((mDir / "victim/file").c_str(), (out + "/dangling").c_str()), 0);
  // The three names cover a file directly behind the link, a folder that would first have to be
  // created behind it, and a link as the file itself, whose target would come into being by
  // writing.
  for (std::string name : {"door/x", "door/deep/x", "dangling"}) {
    const std::string a = mDir / "door.zip";
    ::unlink(a.c_str());
    MakeArchiveWithPython(a, {{name, "evil"}});
    EXPECT_THROW(zip::UnzipFile_t(W(a)).Unzip(W(out)), zip::InvalidZipFileException_t) << name;
  }
  EXPECT_FALSE(Exists(mDir / "victim/x"));
  EXPECT_FALSE(Exists(mDir / "victim/deep"));
  EXPECT_FALSE(Exists(mDir / "victim/file"));

  // A link that stays inside is fine.
  MakeDir(out + "/real");
  // The relative target is resolved from the folder that holds the link, so alias leads to
  // out/real.
  ASSERT_EQ(::symlink("real", (out + "/alias").c_str()), 0);
  const std::string a = mDir / "alias.zip";
  MakeArchiveWithPython(a, {{"alias/y", "ok"}});
  zip::UnzipFile_t(W(a)).Unzip(W(out));
  EXPECT_EQ(ReadFile(out + "/real/y"), "ok");
}

TEST_F(ZipTest, DamagedDataIsFoundBeforeAnythingIsWritten) {
  WriteFile(mDir / "src/data.txt", std::string(3000, 'd'));
  const std::string archive = mDir / "d.zip";
  zip::ZipFile_t z(W(archive));
  // Level 0 stores the data as it is, so the run of letters can be found in the archive and a
  // single byte of it changed.
  z.mCompressionLevel = 0;
  z.AddFile(W(mDir / "src/data.txt"), L"");
  z.Zip();
  // Change one stored byte: the data no longer matches its checksum.
  std::string bytes = ReadFile(archive);
  // The entry name holds a "d" too, but only the contents have 100 in a row. The changed byte, 50
  // past the start of the match, is therefore well inside the 3000 bytes of data.
  const size_t at = bytes.find(std::string(100, 'd'));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 50] = 'e';
  WriteFile(archive, bytes);
  Recorder_t monitor;
  zip::UnzipFile_t u(W(archive));
  u.ProgressMonitor(monitor);
  EXPECT_THROW(u.Unzip(W(mDir / "out")), zip::InvalidZipFileFormatException_t);
  // Extraction must have verified the data before creating the file, since not even an empty one
  // may exist.
  EXPECT_FALSE(Exists(mDir / "out/data.txt"));

  WriteFile(mDir / "notzip.zip", "this is no archive");
  EXPECT_THROW(zip::UnzipFile_t(W(mDir / "notzip.zip")).Unzip(W(mDir / "out")),
               zip::InvalidZipFileFormatException_t);
}

TEST(ZipPathTest, EntryOutputPathComparesWholeComponents) {
  // A name that already lies below the output folder is kept, and other accepted names are
  // appended unchanged. That is why "/a.txt" gives a double slash and "/o/out_evil/a.txt" ends up
  // below /o/out/. A ".." component is refused even where the name starts with the output folder.
  struct Case_t {
    const wchar_t* name;
    bool decode;
    bool ok;
    const wchar_t* path;
  } const cases[] = {
      {L"a.txt", false, true, L"/o/out/a.txt"},
      {L"/a.txt", false, true, L"/o/out//a.txt"},
      {L"/o/out/a.txt", false, true, L"/o/out/a.txt"},
      {L"/o/out_evil/a.txt", false, true, L"/o/out//o/out_evil/a.txt"},
      {L"d/a%20b%25.txt", true, true, L"/o/out/d/a b%.txt"},
      {L"d/a%20b%25.txt", false, true, L"/o/out/d/a%20b%25.txt"},
      {L"sub/", true, true, L"/o/out/sub/"},
      {L"../a", false, false, L""},
      {L"/o/out/../a", false, false, L""},
      {L"x/%2E%2E", true, false, L""},
  };
  for (auto const& c : cases) {
    std::wstring path;
    EXPECT_EQ(zip::detail::EntryOutputPath(L"/o/out/", c.name, c.decode, path), c.ok) << N(c.name);
    // The path is compared only for accepted names; what it holds after a refusal is left open.
    if (c.ok) {
      EXPECT_EQ(path, c.path) << N(c.name);
    }
  }
  EXPECT_EQ(zip::RemoveTrailingSlash(L"a/"), L"a");
  EXPECT_EQ(zip::RemoveTrailingSlash(L"a\\"), L"a");
  // Exactly one separator is removed, so a doubled slash leaves one behind.
  EXPECT_EQ(zip::RemoveTrailingSlash(L"a//"), L"a/");
}

}  // namespace zip_file_test

namespace zip_file_test {

// The classic entry count holds 16 bits: past 65535 entries the walk goes on to the end
// of the list.
TEST_F(ZipTest, SizeInfoCountsPastTheClassicEntryLimit) {
  const std::string archive = mDir / "many.zip";
  ASSERT_EQ(RunTool({"python3", "-c",
                 "import zipfile,sys\n"
                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                 "  [z.writestr('f%d' % i, 'ab') for i in range(70000)]",
                 archive}),
            0);
  unsigned int count = 0;
  unsigned long long total = 0;
  zip::UnzipFile_t(W(archive)).GetSizeInfo(count, total);
  // A count cut to 16 bits would read 70000 - 65536 = 4464.
  EXPECT_EQ(count, 70000u);
  // Two bytes for each of the 70000 entries, so the sizes too are summed over the whole list.
  EXPECT_EQ(total, 140000u);
}

}  // namespace zip_file_test
