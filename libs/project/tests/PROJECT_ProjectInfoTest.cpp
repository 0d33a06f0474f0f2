// Projects: the project file saved and read back (checked also by other property-list
// readers), the folder and its files, loading rules for damaged files, a save killed half-way,
// the clip list with its transitions, the clips' places in movie time and the titles that
// follow edits of movie time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_RunLoop.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GridLabel.h"
#include "HUD_TitleWidget.h"
#include "HUD_WidgetDock.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_SampleProjects.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_NamedPipe.h"
#include "TLX_Spawn.h"

namespace project_project_info_test {

namespace fs = std::filesystem;
using project_project_test::ClipDictionary;
using project_project_test::LooseClip;
using project_project_test::MakeProject;
using project_project_test::Narrow;
using project_project_test::SetTransition;
using project_project_test::WriteRecord;
using V = fnd::PlistValue_t;

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

av::Time_t Seconds(double s) { return av::Time_t::MakeWithSeconds(s, 1000000); }

struct Project : ::testing::Test {
  project_test::FakeActionManager_t actions;
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<hud::test::GridLabelFactory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // The kind and user duration of every transition in order, as the file stores them.
  static std::vector<std::pair<int64_t, double>> StoredTransitions(ProjectInfo& project) {
    std::vector<std::pair<int64_t, double>> list;
    const fnd::PlistDictionary_t file = project.serializableDictionary();
    for (const V& entry : *file.at("Transitions").GetArray()) {
      list.emplace_back(*entry.GetDictionary()->at("type").GetInteger(), *entry.GetDictionary()->at("duration").GetReal());
    }
    return list;
  }
  // Every neighbour pair shares one transition, naming both; the ends name no other clip.
  static void ExpectLinked(ProjectInfo& project) {
    const auto& clips = project.clips();
    for (size_t i = 0; i < clips.size(); ++i) {
      ASSERT_TRUE(clips[i]->transitionIn() && clips[i]->transitionOut()) << i;
      EXPECT_EQ(clips[i]->transitionIn()->fadeInClip(), clips[i]) << i;
      EXPECT_EQ(clips[i]->transitionOut()->fadeOutClip(), clips[i]) << i;
      EXPECT_EQ(clips[i]->transitionIn()->fadeOutClip(), i > 0 ? clips[i - 1] : nullptr) << i;
      EXPECT_EQ(clips[i]->transitionOut()->fadeInClip(), i + 1 < clips.size() ? clips[i + 1] : nullptr) << i;
      if (i > 0) { EXPECT_EQ(clips[i]->transitionIn(), clips[i - 1]->transitionOut()) << i; }
    }
  }
};

TEST_F(Project, SaveAndReopenKeepsEverything) {
  auto project = MakeProject("Ride along the coast", {4, 6, 5});
  SetTransition(*project, 0, 1, 1.0f);
  SetTransition(*project, 1, 3, 0.75f);
  project->clips()[2]->setVolume(0.25);
  project->setYouTubeId(L"yt-1");
  project->setVimeoId(L"vm-2");
  project->setTemplateFilename(L"Racing.cwt");
  project->setDidSetActivityStart(true);
  project->setMusicInfos({MusicInfo::initWithDictionary({{"TrackPath", V::String("song.m4a")}, {"Volume", V::Real(0.5)}},
                                                        project->rootPath())});
  auto title = std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
      L"Start", L"serif", 20, base::graphics::Color_t(1, 2, 3, 255), base::graphics::HorizontalAlignment_t::center,
      {3.0, 2.0, 0.5}));
  project->titlesManager().AddTitleWidget(*project->titlesDock(), title);
  project->widgetDock()->Name(L"Own gauges");
  project->serialize();
  project->serializeTitles();
  project->serializeWidgetDock();

  const auto stored = StoredTransitions(*project);
  ASSERT_EQ(stored.size(), 4u);  // n + 1
  EXPECT_EQ(stored[1], (std::pair<int64_t, double>{1, 1.0}));
  EXPECT_EQ(stored[2], (std::pair<int64_t, double>{3, 0.75}));

  for (bool loadMedia : {false, true}) {
    SCOPED_TRACE(loadMedia);
    auto back = ProjectInfo::initWithInfoFile(project->infoPath(), loadMedia);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), L"Ride along the coast");
    EXPECT_EQ(back->rootPath(), project->rootPath());
    EXPECT_EQ(back->youTubeId(), std::optional<std::wstring>(L"yt-1"));
    EXPECT_EQ(back->vimeoId(), std::optional<std::wstring>(L"vm-2"));
    EXPECT_FALSE(back->youkuId());
    EXPECT_FALSE(back->facebookId());
    EXPECT_EQ(back->templateFilename(), std::optional<std::wstring>(L"Racing.cwt"));
    EXPECT_TRUE(back->didSetActivityStart());
    ASSERT_EQ(back->musicInfos().size(), 1u);
    EXPECT_EQ(*back->musicInfos()[0]->serializableInfo().at("TrackPath").GetString(), "song.m4a");
    ASSERT_EQ(back->clips().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(back->clips()[i]->serializableInfo(), project->clips()[i]->serializableInfo()) << i;
    }
    EXPECT_EQ(StoredTransitions(*back), stored);
    ExpectLinked(*back);
    EXPECT_EQ(back->serializableDictionary(), project->serializableDictionary());
    // The titles are read only with the media.
    EXPECT_EQ(back->titlesManager().TitleWidgets().size(), loadMedia ? 1u : 0u);
    EXPECT_EQ(back->widgetDock() != nullptr, loadMedia);
    // The project's own gauges come from its dock file, not from the template.
    if (loadMedia) { EXPECT_EQ(back->widgetDock()->Name(), L"Own gauges"); }
  }
}

TEST_F(Project, FolderLayoutAndShownName) {
  auto project = MakeProject("Über den Pass", {3});
  const std::wstring root = project->rootPath();
  const std::string folder = fs::path(Narrow(root)).parent_path().filename().string();
  EXPECT_TRUE(std::regex_match(folder, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.localized")))
      << folder;
  EXPECT_EQ(fs::path(Narrow(root)).parent_path().parent_path().string() + "/", Narrow(app::AppProjectInfosPath()));
  EXPECT_EQ(project->infoPath(), root + L"project.plist");
  EXPECT_TRUE(fs::is_empty(Narrow(root)));  // nothing is written before the first save

  project->serialize();
  project->serializeTitles();
  project->serializeWidgetDock();
  EXPECT_TRUE(fs::is_regular_file(Narrow(root + L"project.plist")));
  EXPECT_TRUE(fs::is_regular_file(Narrow(project->projectTitlesUrl())));
  EXPECT_EQ(project->projectTitlesUrl(), root + L"titles.jsn");
  EXPECT_EQ(project->projectWidgetDockUrl(), root + L"widget_dock.cwk");
  EXPECT_EQ(project->thumbURL(), root + L"thumb.png");

  // ".localized/en.strings": UTF-16 with a byte-order mark, "GUID" = "name";
  const std::string bytes = ReadFile(root + L".localized/en.strings");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::u16string text(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  const std::string guid = folder.substr(0, 36);
  std::u16string expected;
  for (char c : "\"" + guid + "\" = \"") expected.push_back(static_cast<unsigned char>(c));
  expected += u"Über den Pass\";";
  EXPECT_EQ(text, expected);

  // The gauges follow the template until the project saves its own dock file.
  EXPECT_FALSE(project->widgetDockIsTemplate());
  EXPECT_FALSE(project->isUsingTemplate(project->templateFilename()));
  project->widgetDockSavedToTemplateFilename(L"Mine.cwt");
  EXPECT_TRUE(project->widgetDockIsTemplate());
  EXPECT_TRUE(project->isUsingTemplate(L"Mine.cwt"));
  EXPECT_FALSE(project->isUsingTemplate(std::nullopt));
  project->removeProjectWidgetDockFiles();  // a missing file is no error
}

// ---- Folders named beyond ASCII ----

// The folder of the program's data named with accented letters, CJK characters and emoji,
// as every project's is when the user's home has such a name. The data folder is fixed once
// a process has asked for it, so the test runs in a child process started with it.
constexpr char kBeyondAsciiVariable[] = "TLX_PROJECT_BEYOND_ASCII";
constexpr char kBeyondAsciiData[] = "Daten Ü 数据 🎬";

// Run only as the child of the test below: a project with clip records, a clip movie and
// music of such names opens where it was saved and from a copy in a folder of such a name.
TEST_F(Project, ProjectInFoldersNamedBeyondAsciiChild) {
  const char* top = std::getenv(kBeyondAsciiVariable);
  if (!top) GTEST_SKIP() << "runs only as the child of ProjectsInFoldersNamedBeyondAsciiOpen";
  const fs::path data = fs::path(top) / kBeyondAsciiData;
  ASSERT_EQ(Narrow(app::AppProjectInfosPath()).rfind(data.string() + "/", 0), 0u) << Narrow(app::AppProjectInfosPath());
  fs::create_directories(Narrow(app::AppProjectInfosPath()));

  av_movie_fixtures::MovieSpec_t spec;
  spec.seconds = "1";
  spec.rate = "10";
  auto movie = RawMovieInfo::initWithMovieFile(
      base::string::FromUtf8(project_test::MakeMovie(fs::path(top) / "Kamera Ü/Fahrt über den Paß.MP4", spec)));
  ASSERT_TRUE(movie);
  movie->serialize();
  auto project = ProjectInfo::initWithRawMovieInfos({movie});
  ASSERT_TRUE(project->didLoadClipMovies());
  project->setName(L"Über den Paß 山路 🚴");
  project->addClip(LooseClip(project, "Kamera Ü 相机 📷", 4));
  project->setMusicInfos(
      {MusicInfo::initWithDictionary({{"TrackPath", V::String("Lied Ü 歌 🎵.m4a")}}, project->rootPath())});
  project->serialize();

  const fs::path saved = Narrow(project->rootPath());
  const fs::path copy = data / "Projekt Ü 旅行 🚵.localized";
  fs::copy(saved, copy, fs::copy_options::recursive);
  for (const fs::path& folder : {saved, copy}) {
    for (bool loadMedia : {false, true}) {
      SCOPED_TRACE(folder.string() + (loadMedia ? " with media" : ""));
      auto back = ProjectInfo::initWithInfoFile(base::string::FromUtf8((folder / "project.plist").string()), loadMedia);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->name(), L"Über den Paß 山路 🚴");
      EXPECT_EQ(back->rootPath(), base::string::FromUtf8((folder / "").string()));
      ASSERT_EQ(back->clips().size(), 2u);
      ASSERT_TRUE(back->clips()[0]->rawMovieInfo() && back->clips()[1]->rawMovieInfo());
      EXPECT_EQ(back->clips()[0]->rawMovieInfo()->moviePath(), movie->moviePath());
      EXPECT_TRUE(back->clips()[0]->rawMovieInfo()->movieExists());
      EXPECT_EQ(back->clips()[0]->didInitWithMovie(), loadMedia);
      EXPECT_EQ(back->clips()[1]->rawMovieInfo()->name(), L"Kamera Ü 相机 📷");
      ASSERT_EQ(back->musicInfos().size(), 1u);
      EXPECT_EQ(back->musicInfos()[0]->trackURL(), base::string::FromUtf8((folder / "Lied Ü 歌 🎵.m4a").string()));
      EXPECT_EQ(back->serializableDictionary(), project->serializableDictionary());
    }
  }
}

TEST_F(Project, ProjectsInFoldersNamedBeyondAsciiOpen) {
  tlx::test::TempFolder_t top{"project_names_"};
  const std::string data = (top.Path() / kBeyondAsciiData).string();
  char exe[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  int status = -1;
  const std::string output = tlx::test::SpawnOutput(
      {"/usr/bin/env", std::string(kBeyondAsciiVariable) + "=" + top.Path().string(), "XDG_DATA_HOME=" + data, exe,
       "--gtest_filter=Project.ProjectInFoldersNamedBeyondAsciiChild"},
      &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST_F(Project, ProjectFileReadByOtherPropertyListReaders) {
  auto project = MakeProject("Checked", {4, 6});
  SetTransition(*project, 0, 1, 1.0f);
  project->setFacebookId(L"fb");
  project->serialize();
  const std::string path = Narrow(project->infoPath());

  int status = -1;
  const std::string xml = tlx::test::SpawnOutput({"plistutil", "-i", path, "-f", "xml"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(xml.find("<key>Transitions</key>"), std::string::npos);

  const std::string script =
      "import plistlib, sys\n"
      "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
      "assert d['Name'] == 'Checked' and d['Type'] == 'Project' and d['FacebookId'] == 'fb'\n"
      "assert isinstance(d['DidSetActivityStartTime'], bool)\n"
      "assert len(d['Clips']) == 2 and all(isinstance(c['MovieId'], str) for c in d['Clips'])\n"
      "t = d['Transitions']\n"
      "assert len(t) == 3, t\n"
      "assert all(type(x['type']) is int and type(x['duration']) is float for x in t), t\n"
      "assert [x['type'] for x in t] == [0, 1, 0] and t[1]['duration'] == 1.0, t\n"
      "assert d['MusicTracks'] == [] and 'YouTubeId' not in d and 'TemplateFilename' in d\n"
      "print('ok')\n";
  EXPECT_EQ(tlx::test::SpawnOutput({"/usr/bin/python3", "-c", script, path}, &status), "ok\n");
  EXPECT_EQ(status, 0);
}

TEST_F(Project, LoadingRules) {
  const fs::path folder = fs::path(Narrow(app::AppProjectInfosPath())) / "loading.localized";
  fs::create_directories(folder);
  const std::wstring path = base::string::FromUtf8((folder / "project.plist").string());
  WriteRecord("load0");
  WriteRecord("load1");
  const V clips = V::Array({V::Dictionary(ClipDictionary("load0", 2)), V::String("no clip"),
                            V::Dictionary(ClipDictionary("missing-record", 2)), V::Dictionary(ClipDictionary("load1", 3)),
                            V::Dictionary({{"MovieId", V::String("../../etc")}})});
  auto transitions = [](int count) {
    fnd::PlistArray_t list;
    for (int i = 0; i < count; ++i) list.push_back(V::Dictionary({{"type", V::Integer(1)}, {"duration", V::Real(0.8)}}));
    return V::Array(list);
  };
  struct Case {
    const char* what;
    fnd::PlistDictionary_t file;
    bool loads;
    int transitions;  // transition objects expected per clip side; -1: none at all
  };
  const Case cases[] = {
      {"no name", {{"Clips", clips}}, false, 0},
      {"empty name", {{"Name", V::String("")}, {"Clips", clips}}, false, 0},
      {"name not text", {{"Name", V::Integer(3)}}, false, 0},
      {"no transitions: defaults", {{"Name", V::String("P")}, {"Clips", clips}}, true, 0},
      {"n + 1 transitions", {{"Name", V::String("P")}, {"Clips", clips}, {"Transitions", transitions(3)}}, true, 1},
      {"one too many", {{"Name", V::String("P")}, {"Clips", clips}, {"Transitions", transitions(4)}}, true, -1},
      {"one too few", {{"Name", V::String("P")}, {"Clips", clips}, {"Transitions", transitions(2)}}, true, -1},
      {"transitions not an array", {{"Name", V::String("P")}, {"Clips", clips}, {"Transitions", V::Integer(1)}}, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fnd::WritePropertyListFile(Narrow(path), V::Dictionary(c.file), fnd::PlistFormat_t::kXml));
    auto project = ProjectInfo::initWithInfoFile(path, false);
    ASSERT_EQ(project != nullptr, c.loads);
    if (!project) continue;
    ASSERT_EQ(project->clips().size(), 2u);  // entries that give no clip are dropped
    for (const auto& clip : project->clips()) {
      if (c.transitions < 0) {
        EXPECT_FALSE(clip->transitionIn());
        EXPECT_FALSE(clip->transitionOut());
      } else {
        ASSERT_TRUE(clip->transitionIn() && clip->transitionOut());
        EXPECT_EQ(clip->transitionIn()->concreteObj()->type(), c.transitions);
      }
    }
    if (c.transitions < 0) {
      // Plays as if no clip had a transition; a save writes only what exists.
      EXPECT_EQ(av::GetSeconds(project->clips()[1]->timeRangeInMovie().start), 2.0);
      EXPECT_TRUE(project->serializableDictionary().at("Transitions").GetArray()->empty());
    }
  }
  // A transition of an unknown kind is replaced by a default one; the others are kept, and
  // the next save still writes n + 1 of them.
  {
    fnd::PlistArray_t list{V::Dictionary({{"type", V::Integer(8)}, {"duration", V::Real(0.5)}}),
                           V::Dictionary({{"type", V::Integer(2)}, {"duration", V::Real(0.7)}}),
                           V::Dictionary({{"type", V::Integer(-1)}})};
    ASSERT_TRUE(fnd::WritePropertyListFile(
        Narrow(path), V::Dictionary({{"Name", V::String("P")}, {"Clips", clips}, {"Transitions", V::Array(list)}}),
        fnd::PlistFormat_t::kXml));
    auto project = ProjectInfo::initWithInfoFile(path, false);
    ASSERT_TRUE(project);
    ExpectLinked(*project);
    EXPECT_EQ(StoredTransitions(*project), (std::vector<std::pair<int64_t, double>>{{0, 0.5}, {2, 0.7f}, {0, 0.5}}));
  }
  // Values of the wrong kind count as absent.
  ASSERT_TRUE(fnd::WritePropertyListFile(
      Narrow(path),
      V::Dictionary({{"Name", V::String("P")}, {"YouTubeId", V::String("")}, {"VimeoId", V::Integer(4)},
                     {"DidSetActivityStartTime", V::String("YES")}, {"MusicTracks", V::Array({V::String("x"), V::Dictionary({})})}}),
      fnd::PlistFormat_t::kXml));
  auto project = ProjectInfo::initWithInfoFile(path, false);
  ASSERT_TRUE(project);
  EXPECT_FALSE(project->youTubeId());
  EXPECT_FALSE(project->vimeoId());
  EXPECT_FALSE(project->didSetActivityStart());
  EXPECT_TRUE(project->musicInfos().empty());
  EXPECT_FALSE(project->templateFilename());
  // The activity-start flag is true for any number that is true, false for anything else.
  const std::vector<std::pair<std::optional<fnd::PlistValue_t>, bool>> flags = {
      {V::Boolean(true), true}, {V::Integer(1), true}, {V::Real(1.0), true}, {V::Boolean(false), false},
      {V::Integer(0), false},   {V::String("1"), false}, {std::nullopt, false}};
  for (const auto& [value, expected] : flags) {
    fnd::PlistDictionary_t file{{"Name", V::String("P")}};
    if (value) file["DidSetActivityStartTime"] = *value;
    ASSERT_TRUE(fnd::WritePropertyListFile(Narrow(path), V::Dictionary(std::move(file)), fnd::PlistFormat_t::kXml));
    auto flagged = ProjectInfo::initWithInfoFile(path, false);
    ASSERT_TRUE(flagged);
    EXPECT_EQ(flagged->didSetActivityStart(), expected) << (value ? static_cast<int>(value->Type()) : -1);
  }
  // Not a property list, or no file at all.
  std::ofstream(Narrow(path)) << "<plist><dict><key>Name";
  EXPECT_FALSE(ProjectInfo::initWithInfoFile(path, false));
  EXPECT_FALSE(ProjectInfo::initWithInfoFile(path + L".missing", false));
  // A named pipe no one writes to in the project file's place is refused at once.
  fs::remove(Narrow(path));
  ASSERT_TRUE(tlx::test::MakeNamedPipe(Narrow(path)));
  tlx::test::WithinTimeOnPipe(Narrow(path), [&] { EXPECT_FALSE(ProjectInfo::initWithInfoFile(path, false)); });
}

// Clips whose records cannot be read are left out on loading; the other clips keep the
// transitions the user chose, a left-out clip's two are replaced by a default one joining
// its neighbours (as when a clip is removed), and a save followed by a reopening with the
// records back keeps them.
TEST_F(Project, ClipsWithUnreadableRecordsLeaveTheOtherTransitions) {
  using Stored = std::vector<std::pair<int64_t, double>>;
  const Stored chosen{{2, 0.25}, {1, 1.0}, {3, 0.75}, {4, 0.5}, {5, 0.125}};
  const std::pair<int64_t, double> none{0, 0.5};
  const std::vector<std::set<size_t>> lostSets{{0}, {1}, {3}, {1, 2}, {0, 2}};
  for (size_t c = 0; c < lostSets.size(); ++c) {
    const std::set<size_t>& lost = lostSets[c];
    SCOPED_TRACE(c);
    const std::string prefix = "unread" + std::to_string(c) + "-";
    auto project = MakeProject("Four clips", {4, 5, 6, 7}, prefix);
    auto& factory = TransitionInfoFactory::sharedFactory();
    auto& clips = project->clips();
    clips[0]->setTransitionIn(factory.createWithFadeOutClip(nullptr, clips[0], 2, 0.25f));
    SetTransition(*project, 0, 1, 1.0f);
    SetTransition(*project, 1, 3, 0.75f);
    SetTransition(*project, 2, 4, 0.5f);
    clips[3]->setTransitionOut(factory.createWithFadeOutClip(clips[3], nullptr, 5, 0.125f));
    ASSERT_EQ(StoredTransitions(*project), chosen);
    project->serialize();
    // What stays: the other clips, and each transition whose two sides are both still there.
    std::vector<fnd::PlistDictionary_t> kept;
    std::vector<size_t> left;
    for (size_t i = 0; i < clips.size(); ++i) {
      if (lost.count(i)) continue;
      kept.push_back(clips[i]->serializableInfo());
      left.push_back(i);
    }
    Stored expected{left.front() == 0 ? chosen[0] : none};
    for (size_t j = 0; j + 1 < left.size(); ++j) {
      expected.push_back(left[j + 1] == left[j] + 1 ? chosen[left[j + 1]] : none);
    }
    expected.push_back(left.back() == 3 ? chosen[4] : none);

    auto record = [&](size_t i) {
      return Narrow(app::AppRawMovieInfosPath()) + prefix + std::to_string(i) + "/movie.plist";
    };
    for (size_t i : lost) fs::rename(record(i), record(i) + ".away");
    auto opened = ProjectInfo::initWithInfoFile(project->infoPath(), true);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->clips().size(), left.size());
    ExpectLinked(*opened);
    EXPECT_EQ(StoredTransitions(*opened), expected);
    opened->serialize();
    for (size_t i : lost) fs::rename(record(i) + ".away", record(i));

    auto back = ProjectInfo::initWithInfoFile(project->infoPath(), true);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->clips().size(), left.size());
    for (size_t j = 0; j < left.size(); ++j) EXPECT_EQ(back->clips()[j]->serializableInfo(), kept[j]) << j;
    ExpectLinked(*back);
    EXPECT_EQ(StoredTransitions(*back), expected);
  }
}

TEST_F(Project, SampleProjectsReadAndSaveAlike) {
  for (const std::string& id : project_samples::SampleProjectRecordIds()) WriteRecord(id);
  const std::wstring path = app::AppProjectInfosPath() + L"SAMPLE.localized/project.plist";
  for (const auto& sample : project_samples::SampleProjects()) {
    SCOPED_TRACE(sample.name);
    const std::string bytes = fnd::SerializePropertyList(V::Dictionary(sample.file), fnd::PlistFormat_t::kBinary);
    auto project = ProjectInfo::initWithInfoBytes(bytes, path, false);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->rootPath(), app::AppProjectInfosPath() + L"SAMPLE.localized/");
    ASSERT_EQ(project->clips().size(), sample.clips);
    if (sample.transitions) {
      ExpectLinked(*project);
    } else {
      for (const auto& clip : project->clips()) EXPECT_FALSE(clip->transitionIn() || clip->transitionOut());
    }
    // Clips cut from one imported movie share its record.
    if (sample.name == "full") { EXPECT_EQ(project->clips()[0]->rawMovieInfo(), project->clips()[2]->rawMovieInfo()); }
    const fnd::PlistDictionary_t saved = project->serializableDictionary();
    auto back = ProjectInfo::initWithInfoBytes(fnd::SerializePropertyList(V::Dictionary(saved), fnd::PlistFormat_t::kXml),
                                               path, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->serializableDictionary(), saved);
  }
}

TEST_F(Project, ClipsOverlapByTheirRealTransitions) {
  auto project = MakeProject("Ranges", {10, 8});
  const auto first = project->clips()[0];
  const auto second = project->clips()[1];
  // Default transitions (kind none) do not overlap.
  EXPECT_EQ(av::GetSeconds(second->timeRangeInMovie().start), 10.0);
  SetTransition(*project, 0, 1, 1.0f);
  project->invalidateClipTimeRanges();
  EXPECT_EQ(av::GetSeconds(first->timeRangeInMovie().start), 0.0);
  EXPECT_EQ(av::GetSeconds(first->endTimeInMovie()), 10.0);
  EXPECT_EQ(av::GetSeconds(second->timeRangeInMovie().start), 9.0);
  EXPECT_EQ(av::GetSeconds(second->endTimeInMovie()), 17.0);

  struct Case {
    double at;
    std::shared_ptr<ClipInfo> priority, expected;
  };
  const Case cases[] = {
      {0.0, nullptr, first},   {8.99, nullptr, first},  {9.4, nullptr, first},  {9.5, nullptr, second},
      {9.9, nullptr, second},  {10.0, nullptr, second}, {16.99, nullptr, second}, {17.0, nullptr, second},
      {17.5, nullptr, nullptr}, {9.0, second, second},  {9.4, second, second},  {9.99, second, second},
      {9.7, first, first},     {5.0, second, first},  // one clip only: the priority does not matter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(project->clipAtTime(Seconds(c.at), c.priority), c.expected) << c.at;
  }
  EXPECT_EQ(project->clipsAtTime(Seconds(9.5)).size(), 2u);
  // At the end of a clip followed by another only the following one; at the very end the last.
  auto ends = MakeProject("Ends", {2, 3});
  EXPECT_EQ(ends->clipsAtTime(Seconds(2)), ProjectInfo::Clips_t{ends->clips()[1]});
  EXPECT_EQ(ends->clipsAtTime(Seconds(5)), ProjectInfo::Clips_t{ends->clips()[1]});

  EXPECT_EQ(project->oneBasedIndexOfClip(first), 1);
  EXPECT_EQ(project->oneBasedIndexOfClip(second), 2);
  EXPECT_EQ(project->oneBasedIndexOfClip(ends->clips()[0]), INT64_MAX);
  // Footage time: earlier clips at normal speed less the real transitions between them.
  first->setPlaybackRate(2.0);  // 5 s played, 10 s of footage
  EXPECT_EQ(av::GetSeconds(project->originalStartTimeOfClip(second)), 9.0);
  EXPECT_EQ(av::GetSeconds(project->originalStartTimeOfClip(ends->clips()[0])), 0.0);
  EXPECT_EQ(av::GetSeconds(second->timeRangeInMovie().start), 4.0);  // the rate change invalidated the places
  EXPECT_NEAR(av::GetSeconds(project->originalOffset(Seconds(3.0), first)), 6.0, 1e-6);
}

TEST_F(Project, ClipListKeepsTransitionsLinked) {
  auto project = MakeProject("Edits", {});
  int told = 0;
  project->addClipsObserver([&told](bool) { ++told; });
  auto a = LooseClip(project, "edit-a", 3);
  project->addClip(a);
  EXPECT_EQ(told, 2);  // before and after
  ASSERT_EQ(project->clips().size(), 1u);
  const auto only = project->clips()[0];
  EXPECT_NE(only, a);  // the caller's clip never enters the list
  ASSERT_TRUE(only->transitionIn() && only->transitionOut());
  for (const auto& t : {only->transitionIn(), only->transitionOut()}) {
    EXPECT_EQ(t->concreteObj()->type(), 0);
    EXPECT_EQ(t->userSpecifiedDuration(), 0.5f);
  }
  EXPECT_TRUE(only->transitionIn()->isFirstTransition());
  EXPECT_TRUE(only->transitionOut()->isLastTransition());

  project->addClip(LooseClip(project, "edit-b", 4));
  SetTransition(*project, 0, 1, 1.0f);
  // Inserting between two clips replaces the transition that joined them.
  auto inserted = project->insertClip(LooseClip(project, "edit-c", 5), 1);
  ASSERT_EQ(project->clips().size(), 3u);
  EXPECT_EQ(project->clips()[1], inserted);
  ExpectLinked(*project);
  EXPECT_EQ(project->clips()[0]->transitionOut()->concreteObj()->type(), 0);
  // Removing it joins the two again by a new default transition.
  SetTransition(*project, 0, 1, 1.0f);
  project->removeClip(inserted);
  ASSERT_EQ(project->clips().size(), 2u);
  ExpectLinked(*project);
  EXPECT_EQ(project->clips()[0]->transitionOut()->concreteObj()->type(), 0);
  project->removeClip(inserted);  // no longer in the list: nothing happens
  EXPECT_EQ(project->clips().size(), 2u);

  // (x, y) at {1, 3}: x at 1, then y at 3 of the list that results.
  auto x = LooseClip(project, "edit-x", 1);
  auto y = LooseClip(project, "edit-y", 1);
  told = 0;
  project->insertClips({x, y}, {1, 3});
  EXPECT_EQ(told, 2);  // one change for the whole insertion
  ASSERT_EQ(project->clips().size(), 4u);
  EXPECT_EQ(project->clips()[1]->rawMovieInfo()->name(), L"edit-x");
  EXPECT_EQ(project->clips()[3]->rawMovieInfo()->name(), L"edit-y");
  ExpectLinked(*project);
  project->insertClips({x}, {0, 1});  // counts differ: nothing
  EXPECT_EQ(project->clips().size(), 4u);
  EXPECT_EQ(told, 2);

  // A copy right after the clip, with a preview file of its own.
  auto original = project->clips()[1];
  auto copy = project->duplicateClip(original);
  ASSERT_TRUE(copy);
  EXPECT_EQ(project->clips()[2], copy);
  EXPECT_NE(copy->previewImageFilename(), original->previewImageFilename());
  EXPECT_EQ(copy->rawMovieInfo(), original->rawMovieInfo());  // the record is shared
  EXPECT_FALSE(project->duplicateClip(x));
  ExpectLinked(*project);
}

TEST_F(Project, RemovingNeighboursLeavesNoTransitionToARemovedClip) {
  struct Case {
    std::set<size_t> remove;
    size_t left;
  };
  const Case cases[] = {{{1, 2}, 3}, {{0, 1}, 3}, {{3, 4}, 3}, {{1, 2, 4}, 2}, {{0, 1, 2, 3, 4}, 0}, {{2, 9}, 4}};
  for (const Case& c : cases) {
    auto project = MakeProject("Adjacent", {1, 2, 3, 4, 5});
    const ProjectInfo::Clips_t before = project->clips();
    project->removeClipsAtIndexes(c.remove);
    ASSERT_EQ(project->clips().size(), c.left);
    ExpectLinked(*project);
    for (const auto& clip : project->clips()) {
      for (const auto& t : {clip->transitionIn(), clip->transitionOut()}) {
        for (size_t r : c.remove) {
          if (r >= before.size()) continue;
          EXPECT_NE(t->fadeInClip(), before[r]);
          EXPECT_NE(t->fadeOutClip(), before[r]);
        }
      }
    }
  }
}

TEST_F(Project, TitlesFollowEditsOfMovieTime) {
  auto project = MakeProject("Titles", {10, 10});
  project->serialize();
  auto& manager = project->titlesManager();
  for (double start : {2.0, 8.0}) {
    manager.AddTitleWidget(*project->titlesDock(), std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
        L"t", L"serif", 20, base::graphics::Color_t(1, 2, 3, 255), base::graphics::HorizontalAlignment_t::center,
        {start, 1.0, 0.0})));
  }
  auto starts = [&manager]() {
    std::multiset<double> list;
    for (const auto& widget : manager.TitleWidgets()) list.insert(widget->Description().displayTime.start);
    return list;
  };
  int announced = 0;
  notification::DefaultCenter().AddObserver(cTitleTimesChangedNotification, this,
                                            [&](const notification::Center_t::InfoPtr_t& info) {
                                              if (info->Sender() == project.get()) ++announced;
                                            });
  // A clip of 4 s inserted at 5 s, then removed again.
  project->timeAdded(Seconds(5), Seconds(4));
  EXPECT_EQ(starts(), (std::multiset<double>{2.0, 12.0}));
  project->timeRemoved(Seconds(5), Seconds(4));
  EXPECT_EQ(starts(), (std::multiset<double>{2.0, 8.0}));
  // The span [0, 5) played at half speed, then a zero-length span: nothing moves.
  project->timeScaled(Seconds(0), Seconds(5), Seconds(10));
  EXPECT_EQ(starts(), (std::multiset<double>{4.0, 13.0}));
  project->timeScaled(Seconds(1), Seconds(0), Seconds(10));
  EXPECT_EQ(starts(), (std::multiset<double>{4.0, 13.0}));
  // The clip [10, 15) moved to the start.
  // The span [10, 15) moved to the start: the title inside moves with it, the one it passed
  // over makes room.
  project->timeMoved(Seconds(10), Seconds(0), Seconds(5));
  EXPECT_EQ(starts(), (std::multiset<double>{3.0, 9.0}));
  notification::DefaultCenter().RemoveObserver(this);
  EXPECT_EQ(announced, 5);
  EXPECT_EQ(actions.titleReports, 5);  // each saved through the action manager
}

// A project opened without its media, as the gallery opens the projects a deleted clip
// was used in: an edit of its movie time moves the titles of its file and saves them,
// instead of saving the empty list it started with.
TEST_F(Project, TitlesOfAProjectOpenedWithoutMediaFollowEdits) {
  auto project = MakeProject("Unopened", {10, 10});
  project->serialize();
  for (double start : {2.0, 15.0}) {
    project->titlesManager().AddTitleWidget(
        *project->titlesDock(),
        std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
            L"t", L"serif", 20, base::graphics::Color_t(1, 2, 3, 255), base::graphics::HorizontalAlignment_t::center,
            {start, 1.0, 0.0})));
  }
  project->serializeTitles();
  auto starts = [](const std::shared_ptr<ProjectInfo>& opened) {
    std::multiset<double> list;
    for (const auto& widget : opened->titlesManager().TitleWidgets()) {
      list.insert(widget->Description().displayTime.start);
    }
    return list;
  };

  auto listed = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->titlesDock()->Widgets().empty());  // nothing read until needed
  listed->timeRemoved(Seconds(0), Seconds(10));
  // What the action manager does with the report of changed titles.
  listed->serializeTitles();
  EXPECT_EQ(starts(ProjectInfo::initWithInfoFile(project->infoPath(), true)), (std::multiset<double>{0.0, 5.0}));

  // Saving alone keeps the file's titles.
  auto saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  saved->serializeTitles();
  EXPECT_EQ(starts(ProjectInfo::initWithInfoFile(project->infoPath(), true)), (std::multiset<double>{0.0, 5.0}));
}

TEST_F(Project, ThumbnailIsCachedFourHundredHighAndFlushed) {
  auto empty = MakeProject("Empty", {});
  auto image = empty->thumbnail();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Height(), 400);
  EXPECT_EQ(empty->thumbnail(), image);  // cached

  // A saved thumbnail of 400 pixels is used, a smaller one is not.
  auto project = MakeProject("Thumb", {2});
  for (int height : {399, 400}) {
    cg::Image_t picture(10, height);
    const std::vector<uint8_t> png = cg::EncodePNG(picture);
    std::ofstream(Narrow(project->thumbURL()), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                      static_cast<std::streamsize>(png.size()));
    project->flushThumbnail();
    EXPECT_FALSE(fs::exists(Narrow(project->thumbURL())));
    std::ofstream(Narrow(project->thumbURL()), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                      static_cast<std::streamsize>(png.size()));
    EXPECT_EQ(project->thumbnail()->Width() == 10, height == 400) << height;
    project->flushThumbnail();
  }
  // Changing the clips drops the thumbnail.
  std::ofstream(Narrow(project->thumbURL())) << "x";
  project->addClip(LooseClip(project, "thumb-b", 1));
  EXPECT_FALSE(fs::exists(Narrow(project->thumbURL())));
}

TEST_F(Project, ChangingTheClipsForgetsTheUploadedCopies) {
  auto project = MakeProject("Sites", {2});
  project->setYouTubeId(L"a");
  project->setYoukuId(L"b");
  project->setFacebookId(L"c");
  project->setVimeoId(L"d");
  project->removeClipsAtIndexes({0});
  EXPECT_FALSE(project->youTubeId() || project->youkuId() || project->facebookId() || project->vimeoId());
  EXPECT_TRUE(project->didLoadClipMovies());
  EXPECT_FALSE(project->anyClipsHaveGps());
}

TEST_F(Project, ProjectOfImportedMovies) {
  tlx::test::TempFolder_t folder{"project_movies_"};
  project_test::Library_t library(folder.Path() / "Library");
  fs::create_directories(Narrow(app::AppProjectInfosPath()));  // made at start-up
  std::vector<std::shared_ptr<RawMovieInfo>> records;
  // Heights 120, 240, 240: the first of the tallest gives the frame size.
  for (auto [name, width, height] : {std::tuple{"small", 160, 120}, {"wide", 320, 240}, {"wider", 400, 240}}) {
    av_movie_fixtures::MovieSpec_t spec;
    spec.seconds = "1";
    spec.rate = "10";
    spec.width = width, spec.height = height;
    auto record = RawMovieInfo::initWithMovieFile(
        base::string::FromUtf8(project_test::MakeMovie(folder.Path() / (std::string(name) + ".mp4"), spec)));
    ASSERT_TRUE(record);
    record->serialize();
    records.push_back(record);
  }
  auto project = ProjectInfo::initWithRawMovieInfos(records);
  ASSERT_EQ(project->clips().size(), 3u);
  EXPECT_EQ(project->name(), records[0]->name());
  EXPECT_TRUE(project->didLoadClipMovies());
  EXPECT_EQ(project->frameSize().width, 320);
  EXPECT_EQ(project->frameSize().height, 240);
  for (const auto& clip : project->clips()) EXPECT_EQ(clip->outputFrameSize().width, 320);
  ExpectLinked(*project);
  EXPECT_EQ(av::GetSeconds(project->clips()[2]->endTimeInMovie()), 3.0);

  // The thumbnail is a frame of the first clip, 400 pixels high, kept in "thumb.png".
  auto thumbnail = project->thumbnail();
  EXPECT_EQ(thumbnail->Height(), 400);
  EXPECT_EQ(thumbnail->Width(), 533);
  EXPECT_TRUE(fs::exists(Narrow(project->thumbURL())));

  // A renamed record renames it in every clip cut from it.
  auto other = RawMovieInfo::initWithInfoFile(records[1]->infoPath());
  other->setName(L"Renamed");
  project->rawMovieInfoRenamed(other);
  EXPECT_EQ(project->clips()[1]->rawMovieInfo()->name(), L"Renamed");
  EXPECT_EQ(project->availableRawMovieInfos().size(), 3u);
  EXPECT_EQ(project->availableRawMovieInfos().at(records[2]->infoPath()), records[2]);
  project->removeClip(project->clips()[1]);
  EXPECT_EQ(project->frameSize().width, 400);  // the tallest left
}

TEST_F(Project, DocksAndTheComposition) {
  auto project = MakeProject("Docks", {2, 3});
  // The gauges: the template given, its selection cleared; copies for the export.
  auto dock = std::make_shared<hud::WidgetDock_t>();
  project->setWidgetDock(dock, L"Chosen.cwt");
  EXPECT_EQ(project->widgetDock(), dock);
  EXPECT_EQ(project->templateFilename(), std::optional<std::wstring>(L"Chosen.cwt"));
  EXPECT_FALSE(project->copyGaugesDock());  // no project track
  auto titles = project->copyTitlesDock();
  ASSERT_TRUE(titles);
  EXPECT_NE(titles.get(), project->titlesDock().get());
  std::unique_ptr<hud::WidgetDock_t> gaugesCopy, titlesCopy;
  project->copyGaugesDock(gaugesCopy, titlesCopy);
  EXPECT_FALSE(gaugesCopy);
  EXPECT_TRUE(titlesCopy);

  // Dropping the composition waits while one is being built, then drops the places in the
  // movie and the music positions and lets the composition go.
  int dropped = 0;
  project->setMovieFlushHandler([&dropped]() { ++dropped; });
  project->musicTrackIndexes() = {1, 2};
  project->clips()[1]->timeRangeInMovie();
  ASSERT_TRUE(project->clips()[1]->isTimeRangeInMovieValid());
  project->setBuildingMovieInProgress(true);
  bool finishedFirst = false;
  auto timer = fnd::RunLoop_t::Current().AddTimer(std::chrono::milliseconds(300), false, [&]() {
    finishedFirst = dropped == 0;
    project->setBuildingMovieInProgress(false);
  });
  project->flushMovie();
  EXPECT_TRUE(finishedFirst);
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(project->musicTrackIndexes().empty());
  EXPECT_FALSE(project->clips()[1]->isTimeRangeInMovieValid());
}

// ---- A save killed half-way ----

constexpr char kSaveLoopVariable[] = "TLX_PROJECT_SAVE_LOOP";

// Run only as the child of the test below: saves the project over and over, switching its
// name, until it is killed.
TEST(ProjectSaveChild, SavesUntilKilled) {
  const char* path = std::getenv(kSaveLoopVariable);
  if (!path) GTEST_SKIP() << "runs only as the child of KilledSaveLeavesThePreviousProject";
  auto project = ProjectInfo::initWithInfoFile(base::string::FromUtf8(path), false);
  ASSERT_TRUE(project);
  for (unsigned i = 0;; ++i) {
    project->setName(i % 2 ? L"Second" : L"First");
    project->serialize();
    if (i == 0) {
      std::ofstream(std::string(path) + ".started") << "1";
      // Half a second of saves from now the process is killed outright, whatever it does.
      std::thread([]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(::getpid(), SIGKILL);
      }).detach();
    }
  }
}

TEST_F(Project, KilledSaveLeavesThePreviousProject) {
  // A large project file, so that a save takes a while.
  constexpr size_t kClips = 400;
  auto project = MakeProject("First", {1.0}, "killed");
  WriteRecord("killed");
  fnd::PlistDictionary_t file = project->serializableDictionary();
  fnd::PlistArray_t clips(kClips, V::Dictionary(ClipDictionary("killed", 1.0)));
  file["Clips"] = V::Array(clips);
  file.erase("Transitions");
  const std::string path = Narrow(project->infoPath());
  ASSERT_TRUE(fnd::WritePropertyListFile(path, V::Dictionary(file), fnd::PlistFormat_t::kXml));
  // A save puts a new file in place: a link to the old file keeps the old content.
  const std::string before = path + ".before";
  ASSERT_EQ(::link(path.c_str(), before.c_str()), 0);
  const std::string oldBytes = ReadFile(project->infoPath());
  project->setName(L"Renamed");
  project->serialize();
  EXPECT_EQ(ReadFile(base::string::FromUtf8(before)), oldBytes);
  EXPECT_NE(ReadFile(project->infoPath()), oldBytes);
  fs::remove(before);
  ASSERT_TRUE(fnd::WritePropertyListFile(path, V::Dictionary(file), fnd::PlistFormat_t::kXml));

  char exe[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  setenv(kSaveLoopVariable, path.c_str(), 1);
  // The child kills itself after a while of saving, most likely in the middle of a save
  // (and is killed from outside should it hang).
  tlx::test::Spawn({"timeout", "-s", "KILL", "60", exe, "--gtest_filter=ProjectSaveChild.SavesUntilKilled"});
  unsetenv(kSaveLoopVariable);
  ASSERT_TRUE(fs::exists(path + ".started")) << "the child never saved";
  fs::remove(path + ".started");

  auto back = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->name() == L"First" || back->name() == L"Second");
  EXPECT_EQ(back->clips().size(), kClips);
  EXPECT_EQ(back->serializableDictionary().at("Transitions").GetArray()->size(), kClips + 1);
  // The next save removes what a killed save left behind.
  back->serialize();
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

}  // namespace project_project_info_test
