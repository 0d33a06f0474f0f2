// Seeds of the project file reader: the sample projects of the project tests in both
// formats, and each as the project itself saves it after reading it.
#include <filesystem>

#include "BASE_String.h"
#include "FND_PropertyList.h"
#include "FUZZ_Seeds.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_SampleProjects.h"

namespace tlx::fuzz {

// Yields up to three seeds per sample project: its XML form, its binary form and the XML the
// project writes back after loading. A small movie.plist for each record id goes to disk first,
// under the app's raw movie info path, so the records are in place before a project is read.
// Calling it therefore changes files in the app folders.
Seeds_t ProjectDocumentSeeds() {
  for (const std::string& id : project_samples::SampleProjectRecordIds()) {
    const std::filesystem::path record =
        std::filesystem::path(base::string::StringWithWString(app::AppRawMovieInfosPath())) / id / "movie.plist";
    // Each record has its own folder, made before the file goes into it; folders left by an
    // earlier run are no error.
    std::filesystem::create_directories(record.parent_path());
    fnd::WritePropertyListFile(record.string(),
                               fnd::PlistValue_t::Dictionary({{"Name", fnd::PlistValue_t::String(id)}}),
                               fnd::PlistFormat_t::kXml);
  }
  Seeds_t seeds;
  for (const auto& sample : project_samples::SampleProjects()) {
    const fnd::PlistValue_t value = fnd::PlistValue_t::Dictionary(sample.file);
    const std::string xml = fnd::SerializePropertyList(value, fnd::PlistFormat_t::kXml);
    seeds.emplace_back(sample.name + ".plist", BytesOf(xml));
    seeds.emplace_back(sample.name + ".bplist", BytesOf(fnd::SerializePropertyList(value, fnd::PlistFormat_t::kBinary)));
    auto project = ProjectInfo::initWithInfoBytes(xml, app::AppProjectInfosPath() + L"SEED.localized/project.plist", false);
    // A sample that yields no project still keeps its two direct seeds and lacks just the saved
    // one.
    if (!project) continue;
    seeds.emplace_back(sample.name + "-saved.plist",
                       BytesOf(fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(project->serializableDictionary()),
                                                          fnd::PlistFormat_t::kXml)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
