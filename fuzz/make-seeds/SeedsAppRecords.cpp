// Seeds of the record walk: clip records and projects as their own writers save them, in
// both property-list formats.
#include <string>

#include "FND_PropertyList.h"
#include "FUZZ_Seeds.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_SampleProjects.h"
#include "PROJECT_SampleRecords.h"

namespace tlx::fuzz {

// Loads each sample clip dictionary and sample project through its own class, then saves the
// loaded object's serializableDictionary, so a seed holds what the writer produces and not the raw
// sample. A sample that its loader turns down yields no seed.
Seeds_t AppRecordsSeeds() {
  Seeds_t seeds;
  auto add = [&seeds](const std::string& name, const fnd::PlistDictionary_t& dictionary) {
    const fnd::PlistValue_t value = fnd::PlistValue_t::Dictionary(dictionary);
    seeds.emplace_back(name + ".plist", BytesOf(fnd::SerializePropertyList(value, fnd::PlistFormat_t::kXml)));
    // A clip sample named x gives clip-x.plist and clip-x.bplist; the prefix keeps it apart from a
    // project of the same name.
    seeds.emplace_back(name + ".bplist", BytesOf(fnd::SerializePropertyList(value, fnd::PlistFormat_t::kBinary)));
  };
  for (const auto& [name, dictionary] : project_samples::SampleRecords()) {
    auto record = RawMovieInfo::initWithInfoDictionary(dictionary, app::AppRawMovieInfosPath() + L"SEED.localized/movie.plist");
    if (record) add("clip-" + name, record->serializableDictionary());
  }
  for (const auto& sample : project_samples::SampleProjects()) {
    // The project loader takes bytes, so the sample is serialized first.
    const std::string xml = fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(sample.file), fnd::PlistFormat_t::kXml);
    auto project = ProjectInfo::initWithInfoBytes(xml, app::AppProjectInfosPath() + L"SEED.localized/project.plist", false);
    if (project) add("project-" + sample.name, project->serializableDictionary());
  }
  return seeds;
}

}  // namespace tlx::fuzz
