// Camera volumes for the tests, the fuzz seeds and the benchmark: the description file, GPS
// logs whose tracks link movies, and whole camera folders. Header-only.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cw_camera_volumes {

struct DataType_t {
  std::string name;
  std::string path;
  std::string extension;
  std::string direction;
};

// "Talvex/TalvexDevice.xml" with the model values (an empty text leaves its element out)
// and the data types in order.
inline std::string Description(const std::vector<DataType_t>& dataTypes, const std::string& model = "Kavo Veltra",
                               const std::string& id = "12345", const std::string& version = "360",
                               const std::string& partNumber = "006-B1234-00") {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Device xmlns=\"http://www.talvex.com/xmlschemas/TalvexDevice/v2\">\n  <Model>\n";
  if (!partNumber.empty()) text += "    <PartNumber>" + partNumber + "</PartNumber>\n";
  if (!version.empty()) text += "    <SoftwareVersion>" + version + "</SoftwareVersion>\n";
  if (!model.empty()) text += "    <Description>" + model + "</Description>\n";
  text += "  </Model>\n";
  if (!id.empty()) text += "  <Id>" + id + "</Id>\n";
  text += "  <MassStorageMode>\n";
  for (const DataType_t& type : dataTypes) {
    text += "    <DataType>\n      <Name>" + type.name + "</Name>\n      <File>\n        <Specification/>\n";
    if (!type.path.empty() || !type.extension.empty()) {
      text += "        <Location>\n";
      if (!type.path.empty()) text += "          <Path>" + type.path + "</Path>\n";
      if (!type.extension.empty()) text += "          <FileExtension>" + type.extension + "</FileExtension>\n";
      text += "        </Location>\n";
    }
    if (!type.direction.empty()) text += "        <TransferDirection>" + type.direction + "</TransferDirection>\n";
    text += "      </File>\n    </DataType>\n";
  }
  return text + "  </MassStorageMode>\n</Device>\n";
}

// The data types of a usual camera: logs in "GPX", movies "MP4" in "DCIM", FIT files in "FIT".
inline std::vector<DataType_t> UsualDataTypes() {
  return {{"GPSData", "GPX", "gpx", "OutputFromUnit"},
          {"Videos", "DCIM", "MP4", "OutputFromUnit"},
          {"FIT_TYPE_4", "FIT", "fit", "OutputFromUnit"}};
}

// One track of a log: its first link (as the camera writes it, relative to the volume root)
// and its points, one a second from the start time ("2024-05-01T10:00:00Z").
struct Track_t {
  std::string name;
  std::string link;
  std::string startTime;
  int points = 3;
};

// A GPX 1.1 file of the tracks. The link is written percent-escaped where a URI needs it.
inline std::string Gpx(const std::vector<Track_t>& tracks) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
      "creator=\"Kavo\">\n";
  for (const Track_t& track : tracks) {
    text += " <trk><name>" + track.name + "</name>";
    if (!track.link.empty()) {
      std::string href;
      for (const char c : track.link) href += c == '\\' ? std::string("%5C") : std::string(1, c);
      text += "<link href=\"" + href + "\"/>";
    }
    text += "<trkseg>\n";
    const std::string day = track.startTime.substr(0, 11);
    const int start = std::stoi(track.startTime.substr(11, 2)) * 3600 + std::stoi(track.startTime.substr(14, 2)) * 60 +
                      std::stoi(track.startTime.substr(17, 2));
    for (int i = 0; i < track.points; ++i) {
      const int t = (start + i) % 86400;
      char time[40];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
      text += "  <trkpt lat=\"47." + std::to_string(100000 + i) + "\" lon=\"8.5\"><ele>400</ele><time>" + day + time +
              "Z</time></trkpt>\n";
    }
    text += " </trkseg></trk>\n";
  }
  return text + "</gpx>\n";
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A camera of `movies` movies "DCIM/100KAVO/CLIPnnnn.MP4" (a few bytes each) and as many
// logs "GPX/TRACKnnnn.gpx", each with one track of `points` points that links its movie,
// under the folder.
inline void MakeCamera(const std::filesystem::path& root, int movies, int points) {
  WriteText(root / "Talvex" / "TalvexDevice.xml", Description(UsualDataTypes()));
  for (int i = 0; i < movies; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    const std::string movie = std::string("DCIM/100KAVO/CLIP") + number + ".MP4";
    WriteText(root / movie, "movie");
    char start[64];
    std::snprintf(start, sizeof start, "2024-05-01T%02d:%02d:00Z", 8 + i / 60, i % 60);
    Track_t track{std::string("Track ") + number, "DCIM\\100KAVO\\CLIP" + std::string(number) + ".MP4", start, points};
    WriteText(root / (std::string("GPX/TRACK") + number + ".gpx"), Gpx({track}));
  }
}

}  // namespace cw_camera_volumes
