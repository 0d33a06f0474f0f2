// Projects of the tests and of the fuzz seeds: clip records written in code (no movie), and
// projects over them with clips of given lengths. Header-only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BASE_String.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_SampleProjects.h"
#include "PROJECT_TransitionInfo.h"

namespace project_project_test {

inline std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }

// Writes "RawMovies/<id>/movie.plist" with only a name (the record of a clip whose movie is
// not at hand).
inline void WriteRecord(const std::string& id) {
  const std::wstring path = app::AppRawMovieInfosPath() + base::string::WStringWithNSString(id) + L"/movie.plist";
  std::filesystem::create_directories(std::filesystem::path(Narrow(path)).parent_path());
  fnd::WritePropertyListFile(Narrow(path), fnd::PlistValue_t::Dictionary({{"Name", fnd::PlistValue_t::String(id)}}),
                             fnd::PlistFormat_t::kXml);
}

// The stored form of a clip of the record, `seconds` long after trimming.
inline fnd::PlistDictionary_t ClipDictionary(const std::string& id, double seconds, double start = 0) {
  return project_samples::SampleClip(id, seconds, start);
}

// A clip of the record outside any project, to be handed to addClip and the like.
inline std::shared_ptr<ClipInfo> LooseClip(const std::shared_ptr<ProjectInfo>& project, const std::string& id,
                                           double seconds) {
  WriteRecord(id);
  return ClipInfo::initWithDictionary(ClipDictionary(id, seconds), project, false, {});
}

// A new project named `name` with one clip per length, each of its own record "<prefix><i>".
inline std::shared_ptr<ProjectInfo> MakeProject(const std::string& name, const std::vector<double>& lengths,
                                                const std::string& prefix = "rec") {
  std::filesystem::create_directories(Narrow(app::AppProjectInfosPath()));
  auto project = ProjectInfo::init();
  project->setName(base::string::WStringWithNSString(name));
  for (size_t i = 0; i < lengths.size(); ++i) {
    project->addClip(LooseClip(project, prefix + std::to_string(i), lengths[i]));
  }
  return project;
}

// Replaces the transition between clips i and i + 1 by one of the kind and duration.
inline void SetTransition(ProjectInfo& project, size_t i, int type, float duration) {
  auto& clips = project.clips();
  auto t = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[i], clips[i + 1], type, duration);
  clips[i]->setTransitionOut(t);
  clips[i + 1]->setTransitionIn(t);
}

}  // namespace project_project_test
