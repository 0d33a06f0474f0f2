// The export debug log: the file "exportDebugLog.plist" read back with python3's plistlib
// (the keys present under their conditions, the project's file and clip records, the error
// as a property list), the title and texts of the error report, and the file of the last
// export deleted when the next one starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AK_Error.h"
#include "AV_Error.h"
#include "AV_MutableComposition.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_ExportDebugLog.h"
#include "FND_RunLoop.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TY_ErrorReportController.h"

namespace cw_export_debug_log_test {

namespace fs = std::filesystem;
using V = fnd::PlistValue_t;

// What plistlib makes of the file: the value of a Python expression over the root `d`, as
// JSON (dates and data as their text).
std::string PyPlist(const std::string& path, const std::string& expression) {
  const std::string script =
      "import json, plistlib, sys\n"
      "with open(sys.argv[1], 'rb') as f:\n"
      "    d = plistlib.load(f)\n"
      "print(json.dumps(" +
      expression + ", sort_keys=True, default=str))\n";
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  options.mergeErrors = true;
  EXPECT_EQ(tlx::test::Spawn({"python3", "-c", script, path}, options), 0) << output;
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// Records the reports that reach it, and the thread they ran on.
class FakeReporter_t : public TYErrorReportController {
 public:
  struct Report_t {
    std::wstring title, description, additionalInfo;
    std::vector<std::string> files;
    std::thread::id thread;
  };
  FakeReporter_t() { setSharedReporter(this); }
  ~FakeReporter_t() override { setSharedReporter(nullptr); }

  std::vector<Report_t> reports;

  // Runs the main loop until a report arrived (or a few seconds passed).
  bool WaitForReport(size_t count = 1) {
    return fnd::RunLoop_t::Main().RunUntil([&] { return reports.size() >= count; },
                                           std::chrono::steady_clock::now() + std::chrono::seconds(5));
  }

 protected:
  void report(const std::wstring& title, const std::wstring& errorDescription, const std::wstring& additionalInfo,
              const std::vector<std::string>& filesToAttach) override {
    reports.push_back({title, errorDescription, additionalInfo, filesToAttach, std::this_thread::get_id()});
  }
};

std::shared_ptr<ak::Error_t> Error(const std::string& domain, long code, std::wstring description = L"") {
  auto error = std::make_shared<ak::Error_t>();
  error->domain = base::string::FromUtf8(domain);
  error->code = code;
  error->localizedDescription = std::move(description);
  return error;
}

class ExportDebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A saved project of two clips, each of its own record.
    project = project_project_test::MakeProject("Coast ride", {4, 6}, "edl");
    project->serialize();
  }

  std::wstring Folder() const { return base::string::FromUtf8(folder.Path().string()); }
  std::string LogFile() const { return (folder.Path() / "exportDebugLog.plist").string(); }

  // A log as the preparation leaves it after an early failure: steps up to building the
  // movie, the destination's file system, no reader or writer.
  std::shared_ptr<ExportDebugLog> PreparedLog() {
    auto log = ExportDebugLog::initForProject(project, Folder());
    log->setExportStep(export_step::cStartingExportSetup);
    log->setIsYouTubeExport(false);
    log->setExportStep(export_step::cCreatingExportDirectory);
    log->setFileSystemInfo({{"description", V::String("ext4 volume")}, {"type", V::String("ext4")}});
    log->setExportStep(export_step::cBuildingAsset);
    return log;
  }

  tlx::test::TempFolder_t folder{"cw_export_log_"};
  std::shared_ptr<ProjectInfo> project;
};

TEST_F(ExportDebugLogTest, EarlyFailureHoldsNoReaderWriterOrFrameTimes) {
  auto log = PreparedLog();
  log->setExportMovie(std::make_shared<av::MutableComposition_t>());
  log->setExportError(Error("com.clipwright.export", 104, L"The movie is empty."));
  log->writeToFile();

  ASSERT_TRUE(fs::is_regular_file(LogFile()));
  EXPECT_EQ(PyPlist(LogFile(), "sorted(d)"),
            R"(["RawMovies", "appVersion", "exportError", "exportMovie", "exportStep", "fileSystemInfo", )"
            R"("isYouTubeExport", "projectPlist", "projectPlistPath", "userCanceledExport"])");
  EXPECT_EQ(PyPlist(LogFile(), "[d['isYouTubeExport'], d['userCanceledExport'], d['exportStep']]"),
            R"([false, false, "Building Asset"])");
  EXPECT_EQ(PyPlist(LogFile(), "d['appVersion']"),
            "\"" + base::string::ToUtf8(base::system::AppMetaData().FormattedVersion()) + "\"");
  EXPECT_EQ(PyPlist(LogFile(), "d['fileSystemInfo']"), R"({"description": "ext4 volume", "type": "ext4"})");
  // The project's own file as it is on disk, and one record per clip in order.
  EXPECT_EQ(PyPlist(LogFile(), "d['projectPlistPath']"), "\"" + base::string::ToUtf8(project->infoPath()) + "\"");
  EXPECT_EQ(PyPlist(LogFile(), "d['projectPlist'] == plistlib.load(open(d['projectPlistPath'], 'rb'))"), "true");
  EXPECT_EQ(PyPlist(LogFile(), "d['projectPlist']['Name']"), "\"Coast ride\"");
  EXPECT_EQ(PyPlist(LogFile(), "[[k for k in r if k.endswith(' - plist')] for r in d['RawMovies']]"),
            R"([["edl0 - plist"], ["edl1 - plist"]])");
  EXPECT_EQ(PyPlist(LogFile(), "d['exportError']"),
            R"({"NSLocalizedDescription": "The movie is empty.", "code": 104, "domain": "com.clipwright.export"})");
  // The file is private to the user.
  struct stat info {};
  ASSERT_EQ(::stat(LogFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The document kept is the one written.
  EXPECT_EQ(log->exportDebugPlist().count("exportStep"), 1u);
}

TEST_F(ExportDebugLogTest, ReaderWriterAndTimesWhileTheyAreHeld) {
  auto log = PreparedLog();
  auto reader = std::make_shared<int>(0);
  auto writer = std::make_shared<int>(0);
  log->setAssetReader(reader, [] {
    kav::AssetReaderInfo_t info;
    info.status = 3;
    info.error = "cut short";
    return info;
  });
  log->setAssetWriter(writer, [] {
    kav::AssetWriterInfo_t info;
    info.outputPath = "/tmp/Coast ride.mp4";
    info.outputFileType = "com.apple.quicktime-movie";
    info.status = 1;
    return info;
  });
  log->setExportStep(export_step::cWritingBuffer);
  log->setLastReaderOutputMediaType("vide");
  log->setLastVideoFrameTime(av::Time_t::Make(1001, 30000));
  log->setNextEstimatedVideoFrameTime(av::Time_t::Make(2002, 30000));
  // A movie without sound: the audio times stay zero and are left out.
  log->writeToFile();

  EXPECT_EQ(PyPlist(LogFile(), "sorted(k for k in d if 'Frame' in k or k.startswith('asset') or 'Media' in k)"),
            R"(["assetReader", "assetWriter", "lastReaderOutputMediaType", "lastVideoFrameTime", )"
            R"("nextEstimatedVideoFrameTime"])");
  EXPECT_EQ(PyPlist(LogFile(), "[d['lastVideoFrameTime'], d['nextEstimatedVideoFrameTime']]"),
            R"([{"TimeSeconds": 0.03336666666666667, "timescale": 30000, "value": 1001}, )"
            R"({"TimeSeconds": 0.06673333333333334, "timescale": 30000, "value": 2002}])");
  EXPECT_EQ(PyPlist(LogFile(), "[d['assetReader']['status'], d['assetWriter']['outputFileType']]"),
            R"(["Failed", "com.apple.quicktime-movie"])");
  ASSERT_TRUE(log->assetReader());
  EXPECT_EQ(log->assetReader()->error, std::optional<std::string>("cut short"));

  // Once the page lets them go, the log no longer records them.
  reader.reset();
  writer.reset();
  EXPECT_FALSE(log->assetReader());
  log->writeToFile();
  EXPECT_EQ(PyPlist(LogFile(), "['assetReader' in d, 'assetWriter' in d, 'lastVideoFrameTime' in d]"),
            "[false, false, true]");

  // clear() empties everything but the two flags' keys and the version.
  log->setUserCanceledExport(true);
  log->clear();
  EXPECT_TRUE(log->logPath().empty());
  EXPECT_FALSE(log->userCanceledExport());
  EXPECT_EQ(av::Compare(log->nextEstimatedVideoFrameTime(), av::gcTimeZero), 0);
}

TEST_F(ExportDebugLogTest, ErrorAsPropertyList) {
  auto log = PreparedLog();
  auto error = Error(av::gcErrorDomain, av::gcErrorUnknown, L"The operation could not be completed.");
  error->localizedFailureReason = L"An unknown error occurred (-12780).";
  error->localizedRecoveryOptions = {L"OK", L"Retry"};
  error->underlyingError = Error("NSOSStatusErrorDomain", -12780);
  error->userInfo["NSURL"] = ak::ErrorInfoObject_t{"file:///home/u/Movies/Coast%20ride.mp4"};
  error->userInfo["AVErrorTime"] = V::Dictionary({{"value", V::Integer(90)}, {"timescale", V::Integer(30)}});
  error->userInfo["AVErrorMediaTypes"] = V::Array({V::String("vide"), V::String("soun")});
  error->userInfo["AVErrorPresentationTimeStamp"] = V::Real(3.0);
  error->userInfo["AVErrorDeviceKey"] = V::Data("\x01\x02", 2);
  log->setExportError(error);
  log->writeToFile();

  EXPECT_EQ(PyPlist(LogFile(), "d['exportError']"),
            R"({"AVErrorDeviceKey": "b'\\x01\\x02'", "AVErrorMediaTypes": ["vide", "soun"], )"
            R"("AVErrorPresentationTimeStamp": 3.0, "AVErrorTime": {"timescale": 30, "value": 90}, )"
            R"("NSLocalizedDescription": "The operation could not be completed.", )"
            R"("NSLocalizedFailureReason": "An unknown error occurred (-12780).", )"
            R"("NSLocalizedRecoveryOptions": ["OK", "Retry"], )"
            R"("NSURL": "file:///home/u/Movies/Coast%20ride.mp4", )"
            R"("NSUnderlyingError": "Error Domain=NSOSStatusErrorDomain Code=-12780", )"
            R"("code": -11800, "domain": "AVFoundationErrorDomain"})");
  EXPECT_EQ(PyPlist(LogFile(), "type(d['exportError']['AVErrorDeviceKey']).__name__"), "\"bytes\"");

  // Neither domain nor code when the error has none.
  log->setExportError(Error("", 0));
  EXPECT_TRUE(log->exportErrorAsDictionary().empty());
  log->setExportError(nullptr);
  EXPECT_TRUE(log->exportErrorAsDictionary().empty());
}

TEST_F(ExportDebugLogTest, ReportTitleAndTexts) {
  const std::string exportDomain = "com.clipwright.export";
  auto posixUnder = [] {
    auto e = Error(av::gcErrorDomain, av::gcErrorUnknown, L"Cannot Save");
    e->underlyingError = Error("NSPOSIXErrorDomain", 28, L"No space left on device");
    return e;
  };
  auto wrapped = [&] {
    auto e = Error(exportDomain, 108, L"Export of movie failed");
    e->underlyingError = Error("NSOSStatusErrorDomain", -12417);
    return e;
  };
  auto otherCatchAll = [] {
    // The catch-all code in another domain is not the media layer's catch-all.
    auto e = Error("NSOSStatusErrorDomain", av::gcErrorUnknown);
    e->underlyingError = Error("NSPOSIXErrorDomain", 5);
    return e;
  };
  struct Case_t {
    const char* name;
    std::shared_ptr<ak::Error_t> error;
    const char* step;
    std::wstring title;
    std::wstring errorText;
  };
  const Case_t cases[] = {
      {"catch-all with underlying", posixUnder(), export_step::cWritingBuffer, L"Export failed -- NSPOSIXErrorDomain (28)",
       L"Error Domain=AVFoundationErrorDomain Code=-11800 \"Cannot Save\" UnderlyingError={Error Domain=NSPOSIXErrorDomain "
       L"Code=28 \"No space left on device\"}"},
      {"catch-all alone", Error(av::gcErrorDomain, av::gcErrorUnknown), export_step::cFinishWriting,
       L"Export failed -- AVFoundationErrorDomain (-11800)", L"Error Domain=AVFoundationErrorDomain Code=-11800"},
      {"other error with underlying", wrapped(), export_step::cReadingNextBuffer,
       L"Export failed -- com.clipwright.export (108)",
       L"Error Domain=com.clipwright.export Code=108 \"Export of movie failed\" "
       L"UnderlyingError={Error Domain=NSOSStatusErrorDomain Code=-12417}"},
      {"catch-all code of another domain", otherCatchAll(), export_step::cWritingBuffer,
       L"Export failed -- NSOSStatusErrorDomain (-11800)",
       L"Error Domain=NSOSStatusErrorDomain Code=-11800 UnderlyingError={Error Domain=NSPOSIXErrorDomain Code=5}"},
      {"no domain", Error("", 7, L"Broken"), export_step::cSetupComplete,
       L"Export failed on step: Setup Complete.  Starting Export. ", L"Error Domain= Code=7 \"Broken\""},
      {"no error", nullptr, export_step::cStartingAssetReader, L"Export failed on step: Starting Asset Reader. ",
       L"(null)"},
      {"no error, no step", nullptr, nullptr, L"Export failed on step: (null). ", L"(null)"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReporter_t reporter;
    auto log = ExportDebugLog::initForProject(project, Folder());
    if (c.step) log->setExportStep(c.step);
    log->setExportError(c.error);
    log->sendErrorReport();
    // The file is written before the report opens; the report waits for the main loop.
    EXPECT_TRUE(fs::is_regular_file(LogFile()));
    EXPECT_TRUE(reporter.reports.empty());
    ASSERT_TRUE(reporter.WaitForReport());
    ASSERT_EQ(reporter.reports.size(), 1u);
    const auto& r = reporter.reports[0];
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.description, L"Export of the movie failed.");
    const std::wstring step = c.step ? base::string::FromUtf8(c.step) : L"(null)";
    EXPECT_EQ(r.additionalInfo, L"\n\tExportError: " + c.errorText + L"\n\tExportStep: " + step);
    EXPECT_EQ(r.files, std::vector<std::string>{LogFile()});
  }
}

TEST_F(ExportDebugLogTest, ReportRunsOnTheMainThreadWithoutTheCallerWaiting) {
  FakeReporter_t reporter;
  auto log = PreparedLog();
  log->setExportError(Error("com.clipwright.export", 113));
  // From the export's work queue: the caller goes on at once.
  std::thread worker([&] { log->sendErrorReport(); });
  worker.join();
  EXPECT_TRUE(reporter.reports.empty());
  ASSERT_TRUE(reporter.WaitForReport());
  EXPECT_EQ(reporter.reports[0].thread, std::this_thread::get_id());
  EXPECT_EQ(reporter.reports[0].title, L"Export failed -- com.clipwright.export (113)");
}

TEST_F(ExportDebugLogTest, AFailedWriteStillOpensTheReport) {
  FakeReporter_t reporter;
  // The log's folder is a file: nothing can be written there.
  const std::string blocker = (folder.Path() / "not-a-folder").string();
  folder.MakeTextFile("not-a-folder", "x");
  auto log = ExportDebugLog::initForProject(project, base::string::FromUtf8(blocker));
  log->setExportStep(export_step::cBuildingAssetWriter);
  log->sendErrorReport();
  ASSERT_TRUE(reporter.WaitForReport());
  EXPECT_EQ(reporter.reports[0].files, std::vector<std::string>{blocker + "/exportDebugLog.plist"});
  EXPECT_EQ(reporter.reports[0].title, L"Export failed on step: Building Asset Writer. ");
  // The document was still built.
  EXPECT_EQ(log->exportDebugPlist().count("appVersion"), 1u);
}

TEST_F(ExportDebugLogTest, TheNextExportDeletesTheFileAtOnce) {
  auto failed = PreparedLog();
  failed->writeToFile();
  ASSERT_TRUE(fs::is_regular_file(LogFile()));

  // The next export starts: the earlier file goes before anything else happens, and stays
  // gone when this export succeeds (nothing is written).
  auto next = ExportDebugLog::initForProject(project, Folder());
  EXPECT_FALSE(fs::exists(LogFile()));
  EXPECT_EQ(next->logPath(), LogFile());
  next->setExportStep(export_step::cFinishWriting);
  EXPECT_FALSE(fs::exists(LogFile()));
}

TEST_F(ExportDebugLogTest, UnsavedOrMissingProjectLeavesItsKeysOut) {
  // A project whose file was never written: the path is known, the file is not there.
  auto unsaved = project_project_test::MakeProject("Unsaved", {}, "edlu");
  auto log = ExportDebugLog::initForProject(unsaved, Folder());
  log->writeToFile();
  EXPECT_EQ(PyPlist(LogFile(), "sorted(d)"),
            R"(["appVersion", "isYouTubeExport", "projectPlistPath", "userCanceledExport"])");

  // No project at all: only the three keys that are always there.
  log = ExportDebugLog::initForProject(nullptr, Folder());
  log->writeToFile();
  EXPECT_EQ(PyPlist(LogFile(), "sorted(d)"), R"(["appVersion", "isYouTubeExport", "userCanceledExport"])");
}

}  // namespace cw_export_debug_log_test
