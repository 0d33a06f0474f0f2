#include "GCS_Utilities.h"

#include <filesystem>
#include <fstream>

#include "ADV_Adventure.h"
#include "BASE_Path.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "GLO_Exception.h"
#include "NETWORK_Download.h"
#include "WIN_DebugServer.h"
#include "WIN_Folders.h"
#include "ZIP_Gzip.h"
#include "adventure.pb.h"

namespace gcs_utilities {

std::wstring Wide(std::string const& text) { return base::string::FromUtf8(text); }

void Log(std::wstring const& text) {
  if (win::DebugServer().IsOn()) win::DebugServer().PrintStr(text.c_str());
}

}  // namespace gcs_utilities

namespace gcs {

void SyncAdventureWithMetadata(CSM::Proto::Adventures::Metadata const& metadata, adv::Adventure_t& adventure) {
  using gcs_utilities::Wide;
  gcs_utilities::Log(L"Enter SyncAdventureWithMetadata: " + Wide(adventure.Id()) + L" \n");
  adventure.JournalingEnabled(false);
  if (metadata.has_unique_id()) adventure.ServerId(metadata.unique_id());
  if (metadata.has_web_preview_url()) adventure.WebPreviewUrl(Wide(metadata.web_preview_url()));
  if (metadata.has_baseurl()) adventure.BaseUrl(Wide(metadata.baseurl()));
  if (metadata.has_create_timestamp() && metadata.create_timestamp() <= 0x7FFFFFFFFFFFFFFEull) {
    adventure.DatePosted(glo::Time_t(static_cast<long>(metadata.create_timestamp())));
  }
  if (metadata.has_rating()) adventure.OverallRating(glo::Optional_t<float>(metadata.rating()));
  if (metadata.has_rating_count()) adventure.RatingsCount(metadata.rating_count());
  if (metadata.has_download_count()) adventure.DownloadCount(glo::Optional_t<unsigned int>(metadata.download_count()));
  if (metadata.has_display_name()) adventure.AuthorDisplayName(Wide(metadata.display_name()));
  if (metadata.has_mod_metadata()) {
    CSM::Proto::Adventures::MMetadata const& mod = metadata.mod_metadata();
    if (mod.has_name()) adventure.Title(Wide(mod.name()));
    if (mod.has_description()) adventure.Description(Wide(mod.description()));
    if (mod.has_owner()) adventure.AuthorId(Wide(mod.owner()));
    if (mod.has_activity_type()) adventure.Type(Wide(mod.activity_type()));
    if (mod.tags_size() > 0) {
      std::vector<std::wstring> tags;
      for (std::string const& tag : mod.tags()) tags.push_back(Wide(tag));
      adventure.Tags(tags);
    }
    if (mod.has_difficulty()) adventure.Difficulty(mod.difficulty());
    if (mod.has_state()) {
      adv::ServerState_t state = adv::gcServerStateActive;
      if (mod.state() == CSM::Proto::Adventures::ARCHIVED) state = adv::gcServerStateArchived;
      if (mod.state() == CSM::Proto::Adventures::DRAFT) state = adv::gcServerStateDraft;
      adventure.ServerState(glo::Optional_t<adv::ServerState_t>(state));
    }
    if (mod.has_device_name()) adventure.DeviceName(Wide(mod.device_name()));
    if (mod.has_cover_art()) adventure.CoverArt(Wide(mod.cover_art()));
  }
  adventure.Dirty(true);
  adventure.JournalingEnabled(true);
}

bool UnencodeResponse(std::map<std::wstring, std::wstring> const& headers, std::vector<unsigned char> const& body,
                      std::string& output) {
  const auto encoding = headers.find(L"CONTENT-ENCODING");
  if (encoding != headers.end() && encoding->second == L"gzip") {
    std::string expanded;
    try {
      zip::UncompressString(body, expanded, gcMaxDecodedAnswerBytes);
    } catch (glo::Exception_t const&) {
      return false;
    }
    output.swap(expanded);
    return true;
  }
  output.assign(body.begin(), body.end());
  return true;
}

void AddUpload(std::wstring const& localPath, std::wstring const& serverPath, std::wstring const& uploadUrl,
               std::vector<net::Download_t>& jobs, glo::Optional_t<std::wstring> const& user,
               glo::Optional_t<std::wstring> const& password) {
  gcs_utilities::Log(L"gcs::AddUpload\r\n");
  gcs_utilities::Log(L"  LocalPath: " + localPath + L"\r\n");
  gcs_utilities::Log(L"  ServerPath: " + serverPath + L"\r\n");
  gcs_utilities::Log(L"  UploadURL: " + uploadUrl + L"\r\n");
  const base::file::Path_t split(serverPath);
  std::wstring folder = split.Folder();
  const std::wstring fileName = split.BaseExtension();
  if (folder.size() > 1) folder.pop_back();

  net::MultipartFormPost_t post;
  post.Add(net::MultipartFormPost_t::Field_t(L"output", L"html"));
  post.Add(net::MultipartFormPost_t::Field_t(L"file1", localPath, fileName, L"application/octet-stream", L"binary"));
  gcs_utilities::Log(L"  file1: " + fileName + L"\r\n");
  post.Add(net::MultipartFormPost_t::Field_t(L"path_to_filename1", folder));
  gcs_utilities::Log(L"  path_to_filename1: " + folder + L"\r\n");
  post.Add(net::MultipartFormPost_t::Field_t(L"SUBMIT", L"UploadFiles"));
  gcs_utilities::Log(L"  SUBMIT: UploadFiles\r\n");

  const net::Download_t job(uploadUrl, localPath, post, 1, user, password, glo::Optional_t<unsigned int>(30000u),
                            glo::Optional_t<unsigned int>(300000u));
  for (net::Download_t const& existing : jobs) {
    if (existing.Equals(job)) return;
  }
  jobs.push_back(job);
}

std::wstring AirlineListFilePath() {
  return win::AppDataPath(base::system::AppMetaData().ProductName()) + gcAirlineListFileName;
}

void WriteAirlineListToFile(std::vector<flt::AirlineInfo_t> const& airlines) {
  const std::wstring path = AirlineListFilePath();
  gcs_utilities::Log(L"WriteAirlineListToFile to path: " + path + L"\n");
  std::string text;
  unsigned int count = 0;
  for (flt::AirlineInfo_t const& airline : airlines) {
    if (!airline.mCode.IsKnown() || !airline.mName.IsKnown()) continue;
    text += base::string::ToUtf8(airline.mCode.Value()) + "=" + base::string::ToUtf8(airline.mName.Value()) + "\n";
    ++count;
  }
  // The whole file is replaced at once, so a failed write keeps the previous cache; a
  // failure is not reported.
  const std::string narrow = base::string::ToUtf8(path);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(narrow).parent_path(), error);
  fnd::WriteFileAtomically(narrow, text);
  gcs_utilities::Log(L"WriteAirlineListToFile Finish wrote: " + std::to_wstring(count) + L" records. \n");
}

unsigned int LoadAirlineList(std::map<std::wstring, std::wstring>& airlines, glo::Optional_t<std::wstring> path) {
  const std::wstring file = path.IsKnown() ? path.Value() : AirlineListFilePath();
  gcs_utilities::Log(L"LoadAirlineList from path: " + file + L"\n");
  const std::string narrow = base::string::ToUtf8(file);
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::path(narrow), error)) {
    gcs_utilities::Log(L"LoadAirlineList file does not exist: " + file + L"\n");
    return 0;
  }
  std::ifstream in(narrow, std::ios::binary);
  if (!in.is_open()) {
    gcs_utilities::Log(L"LoadAirlineList file stream is not open: " + file + L"\n");
    return 0;
  }
  unsigned int count = 0;
  std::string line;
  while (std::getline(in, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    airlines[gcs_utilities::Wide(line.substr(equals + 1))] = gcs_utilities::Wide(line.substr(0, equals));
    ++count;
  }
  gcs_utilities::Log(L"LoadAirlineList Finish load: " + std::to_wstring(count) + L" records. \n");
  return count;
}

}  // namespace gcs
