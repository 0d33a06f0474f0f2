// Project files of the tests and of the fuzz seeds: a full project whose clips share a
// record, projects without or with a wrong number of transitions, a minimal one and a
// hostile one whose clips name records outside their folder. Their clips refer to the
// records named by SampleProjectRecordIds(), which the user of a sample writes first.
// Header-only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FND_PropertyList.h"

namespace project_samples {

inline std::vector<std::string> SampleProjectRecordIds() { return {"sample0", "sample1"}; }

// The stored form of a clip of the record, `seconds` long after trimming, from `start`.
inline fnd::PlistDictionary_t SampleClip(const std::string& id, double seconds, double start = 0) {
  using V = fnd::PlistValue_t;
  auto time = [](double s) {
    return V::Dictionary({{"TimeValue", V::Integer(static_cast<int64_t>(s * 1000))}, {"TimeScale", V::Integer(1000)}});
  };
  fnd::PlistDictionary_t d{{"MovieId", V::String(id)}, {"TrimmedDuration", time(seconds)}};
  if (start != 0) d["Start"] = time(start);
  return d;
}

inline fnd::PlistValue_t SampleTransition(int64_t type, double duration) {
  return fnd::PlistValue_t::Dictionary(
      {{"type", fnd::PlistValue_t::Integer(type)}, {"duration", fnd::PlistValue_t::Real(duration)}});
}

struct SampleProject_t {
  std::string name;
  fnd::PlistDictionary_t file;
  size_t clips;       // clips that load
  bool transitions;   // the clips get transition objects
};

inline std::vector<SampleProject_t> SampleProjects() {
  using V = fnd::PlistValue_t;
  std::vector<SampleProject_t> samples;
  const V twoClips = V::Array({V::Dictionary(SampleClip("sample0", 4)), V::Dictionary(SampleClip("sample1", 6, 1))});
  samples.push_back(
      {"full",
       {{"Name", V::String("Coast ride")},
        {"Type", V::String("Project")},
        {"YouTubeId", V::String("yt")},
        {"VimeoId", V::String("vm")},
        {"Clips", V::Array({V::Dictionary(SampleClip("sample0", 4)), V::Dictionary(SampleClip("sample1", 6, 1)),
                            V::Dictionary(SampleClip("sample0", 2, 5))})},
        {"Transitions", V::Array({SampleTransition(0, 0.5), SampleTransition(1, 1.0), SampleTransition(3, 0.75),
                                  SampleTransition(0, 0.5)})},
        {"MusicTracks", V::Array({V::Dictionary({{"TrackPath", V::String("song.m4a")}, {"Volume", V::Real(0.5)}})})},
        {"TemplateFilename", V::String("Racing.cwt")},
        {"DidSetActivityStartTime", V::Boolean(true)}},
       3,
       true});
  samples.push_back({"no-transitions", {{"Name", V::String("Plain")}, {"Clips", twoClips}}, 2, true});
  samples.push_back({"wrong-count",
                     {{"Name", V::String("Counted")},
                      {"Clips", twoClips},
                      {"Transitions", V::Array({SampleTransition(1, 1.0), SampleTransition(1, 1.0)})}},
                     2,
                     false});
  samples.push_back({"minimal", {{"Name", V::String("Empty")}}, 0, true});
  samples.push_back({"hostile",
                     {{"Name", V::String("Hostile")},
                      {"Clips", V::Array({V::Dictionary({{"MovieId", V::String("../../etc")}}),
                                          V::Dictionary({{"MovieId", V::String("/etc/passwd")}}),
                                          V::Dictionary({{"MovieId", V::String("sample0")},
                                                         {"TrimmedDuration", V::Dictionary({{"TimeValue", V::Integer(5)},
                                                                                            {"TimeScale", V::Integer(0)}})},
                                                         {"PreviewFilename", V::String("../../escape.png")}}),
                                          V::String("not a clip")})},
                      {"Transitions", V::Integer(2)},
                      {"DidSetActivityStartTime", V::String("yes")},
                      {"MusicTracks", V::Dictionary({})}},
                     1,
                     false});
  return samples;
}

}  // namespace project_samples
