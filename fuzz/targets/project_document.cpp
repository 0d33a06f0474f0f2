// A project file ("project.plist") from outside, in either property-list format, read
// without media beside a records folder holding the sample records. A project that reads
// has a name, keeps its clips' records inside the records folder, gives its clips either no
// transitions or one shared transition between every two neighbours, answers the time
// queries, and saved and read again writes the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BASE_String.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_SampleProjects.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_FuzzSupport.h"

namespace project_document_fuzz {

// The data folder moves into the scratch folder before anything reads it; the records the
// seeds name are written there once.
bool Prepare() {
  const auto& scratch = tlx::fuzz::Scratch_t::Get();
  ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
  for (const std::string& id : project_samples::SampleProjectRecordIds()) {
    const std::filesystem::path record =
        std::filesystem::path(base::string::StringWithWString(app::AppRawMovieInfosPath())) / id / "movie.plist";
    std::filesystem::create_directories(record.parent_path());
    fnd::WritePropertyListFile(record.string(),
                               fnd::PlistValue_t::Dictionary({{"Name", fnd::PlistValue_t::String(id)}}),
                               fnd::PlistFormat_t::kXml);
  }
  return true;
}

void CheckTransitions(ProjectInfo& project) {
  const auto& clips = project.clips();
  bool none = true;
  for (const auto& clip : clips) none = none && !clip->transitionIn() && !clip->transitionOut();
  if (none) return;
  for (size_t i = 0; i < clips.size(); ++i) {
    const auto in = clips[i]->transitionIn();
    const auto out = clips[i]->transitionOut();
    tlx::fuzz::Check(in && out, "a clip with transitions has both");
    tlx::fuzz::Check(in->fadeInClip() == clips[i] && out->fadeOutClip() == clips[i], "a transition names its clip");
    tlx::fuzz::Check(in->fadeOutClip() == (i > 0 ? clips[i - 1] : nullptr), "the incoming transition names the clip before");
    tlx::fuzz::Check(out->fadeInClip() == (i + 1 < clips.size() ? clips[i + 1] : nullptr),
                     "the outgoing transition names the clip after");
    if (i > 0) tlx::fuzz::Check(in == clips[i - 1]->transitionOut(), "neighbours share their transition");
  }
}

}  // namespace project_document_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static const bool ready = project_document_fuzz::Prepare();
  (void)ready;
  const std::wstring folder = app::AppProjectInfosPath() + L"FUZZ.localized/";
  const std::wstring info = folder + L"project.plist";
  auto project = ProjectInfo::initWithInfoBytes(std::string(reinterpret_cast<char const*>(data), size), info, false);
  if (!project) return 0;
  tlx::fuzz::Check(!project->name().empty(), "a project has a name");
  tlx::fuzz::Check(project->rootPath() == folder, "the project folder is the file's folder");
  const std::wstring records = app::AppRawMovieInfosPath();
  for (const auto& clip : project->clips()) {
    const auto record = clip->rawMovieInfo();
    tlx::fuzz::Check(record != nullptr, "a clip has its record");
    const std::wstring path = record->infoPath();
    tlx::fuzz::Check(path.compare(0, records.size(), records) == 0 &&
                         app::DeletingLastPathComponent(app::DeletingLastPathComponent(path)) == records,
                     "a record lies in the records folder");
    const std::wstring preview = clip->previewImageFilename();
    tlx::fuzz::Check(ClipInfo::isPreviewImageFilename(preview), "a preview has the form the clip gives its previews");
  }
  project_document_fuzz::CheckTransitions(*project);
  project->validateClipTimeRangesIfNeeded();
  project->clipAtTime(av::gcTimeZero);
  if (!project->clips().empty()) project->clipAtTime(project->clips().back()->endTimeInMovie());

  const std::string saved =
      fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(project->serializableDictionary()), fnd::PlistFormat_t::kXml);
  auto back = ProjectInfo::initWithInfoBytes(saved, info, false);
  tlx::fuzz::Check(back != nullptr, "a saved project reads back");
  tlx::fuzz::Check(back->clips().size() == project->clips().size(), "a saved project keeps its clips");
  tlx::fuzz::Check(fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(back->serializableDictionary()),
                                              fnd::PlistFormat_t::kXml) == saved,
                   "a saved project saves the same again");
  return 0;
}
