// Description files ("Talvex/TalvexDevice.xml") of both schema versions, written by the
// tests themselves, for the reader tests and the fuzz seeds. Header-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gdx_fixtures {

// Ends with a slash because the namespaces below are put together by appending to it directly.
inline const std::string kMaker = "http://www.talvex.com/xmlschemas/";
inline const std::string kGpx11 = "http://www.topografix.com/GPX/1/1";

// Version 2 gives a namespace ending in "TalvexDevice/v2". Xml() writes it on the root element, so
// this number is what sets the two schema versions apart in the file.
inline std::string DeviceNamespace(int version) { return kMaker + "TalvexDevice/v" + std::to_string(version); }

// An empty optional leaves its element out, while an empty string writes an element without text.
// FullUnit() fills the members by position, so their order must not change without changing the
// lists there.
struct File_t {
  std::optional<std::string> identifier;
  std::optional<std::string> path;
  std::optional<std::string> baseName;
  std::string extension = "gpx";
  std::string direction = "InputOutput";
  // Raw elements inside Location/Extensions (none when empty).
  std::string locationExtensions;
};

// A type without files is still written with its name, which the reader tests use for a unit that
// merely names a keyword.
struct DataType_t {
  std::string name;
  std::vector<File_t> files;
};

// Filled by position as well. The empty initialisers let a list stop after the version, as in
// {"006-B1234-00", 1, 0}, which leaves the three optional elements out.
struct Update_t {
  std::string partNumber;
  int major = 1;
  int minor = 0;
  std::optional<std::string> description{};
  std::optional<std::string> path{};
  std::optional<std::string> fileName{};
};

// The defaults alone describe a unit with mass storage but no data types, and a test changes just
// what it is about. The texts go into the XML as they are, without escaping, so a value with "&"
// or "<" has to come in already escaped.
struct Description_t {
  int version = 2;
  // Written on every element of the description namespace ("m" gives "m:Device"); empty
  // for the default namespace.
  std::string prefix;
  std::string partNumber = "006-B1234-00";
  int softwareVersion = 360;
  std::string model = "Trailmaster 500";
  // Larger than 2147483647, the limit of a signed 32-bit number, so a reader that parses the ID as
  // signed would be found out.
  uint32_t id = 3456789012u;
  std::optional<std::string> displayName;
  // When false, the whole section is left out, together with any data types and updates that are
  // filled in. Tests use this to turn a full description into one without the section.
  bool massStorageMode = true;
  std::vector<DataType_t> dataTypes;
  std::vector<Update_t> updates;
  bool talvexMode = false;
  // Raw elements inside Device/Extensions (none when empty).
  std::string deviceExtensions;

  // With the prefix "m" the name "Device" becomes "m:Device". Element names of the description
  // have to go through here, or a prefixed file would mix in names without a namespace.
  std::string E(const std::string& name) const { return prefix.empty() ? name : prefix + ":" + name; }
  // Has no room for attributes, so the elements that carry one are put together by hand in Xml().
  std::string Open(const std::string& name) const { return std::string("<").append(E(name)).append(">"); }
  std::string Close(const std::string& name) const { return std::string("</").append(E(name)).append(">"); }
  // The text is not escaped, which is what lets the raw extension elements pass through here as
  // content.
  std::string Leaf(const std::string& name, const std::string& text) const {
    return Open(name) + text + Close(name);
  }

  // Writes the elements in a fixed order, which the reader tests check against the schemas. A new
  // element therefore has to go in at the place its schema gives it.
  std::string Xml() const {
    // The declaration follows the prefix: "m" gives xmlns:m, and no prefix gives the plain xmlns.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + E("Device") + " xmlns" +
                    (prefix.empty() ? "" : ":" + prefix) + "=\"" + DeviceNamespace(version) + "\">\n";
    x += "  " + Open("Model") + Leaf("PartNumber", partNumber) + Leaf("SoftwareVersion", std::to_string(softwareVersion)) +
         Leaf("Description", model) + Close("Model") + "\n";
    x += "  " + Leaf("Id", std::to_string(id)) + "\n";
    if (displayName) x += "  " + Leaf("DisplayName", *displayName) + "\n";
    if (massStorageMode) {
      x += "  " + Open("MassStorageMode") + "\n";
      for (const DataType_t& type : dataTypes) {
        x += "    " + Open("DataType") + Leaf("Name", type.name) + "\n";
        for (const File_t& file : type.files) {
          x += "      " + Open("File") + Open("Specification");
          // Without an identifier the Specification element stays, but empty.
          if (file.identifier) x += Leaf("Identifier", *file.identifier);
          x += Close("Specification") + Open("Location");
          if (file.path) x += Leaf("Path", *file.path);
          if (file.baseName) x += Leaf("BaseName", *file.baseName);
          x += Leaf("FileExtension", file.extension);
          if (!file.locationExtensions.empty()) x += Leaf("Extensions", file.locationExtensions);
          x += Close("Location") + Leaf("TransferDirection", file.direction) + Close("File") + "\n";
        }
        x += "    " + Close("DataType") + "\n";
      }
      for (const Update_t& update : updates) {
        x += "    " + Open("UpdateFile") + Leaf("PartNumber", update.partNumber) + Open("Version") +
             Leaf("Major", std::to_string(update.major)) + Leaf("Minor", std::to_string(update.minor)) +
             Close("Version");
        if (update.description) x += Leaf("Description", *update.description);
        if (update.path) x += Leaf("Path", *update.path);
        if (update.fileName) x += Leaf("FileName", *update.fileName);
        x += Close("UpdateFile") + "\n";
      }
      x += "  " + Close("MassStorageMode") + "\n";
    }
    // Does not depend on the mass-storage section, so a description can have either, both or
    // neither.
    if (talvexMode) {
      x += "  " + Open("TalvexMode") + Open("Protocols") + "<" + E("Link") + " Id=\"1\"/>" + "<" + E("Application") +
           " Id=\"10\">" + Leaf("DataType", "110") + Close("Application") + Close("Protocols") + Open("MemoryRegion") +
           Leaf("Id", "5") + Leaf("Description", "Maps") + Leaf("IsErased", "false") + Close("MemoryRegion") +
           Close("TalvexMode") + "\n";
    }
    if (!deviceExtensions.empty()) x += "  " + Leaf("Extensions", deviceExtensions) + "\n";
    return x + Close("Device") + "\n";
  }
};

// Extension elements, each in its own namespace.
inline std::string LimitExtension(const std::string& maxRoutes = "50", const std::string& maxWaypoints = "1000") {
  // Declares its own prefix on the element, so it stays valid whatever prefix the description
  // uses. The limits are texts, so a caller can also put in something that is not a number.
  return "<dl:LimitExtension xmlns:dl=\"" + kMaker + "TalvexDeviceExtensions/Limits/v1\"><dl:MaxRoutes>" + maxRoutes +
         "</dl:MaxRoutes><dl:MaxWaypoints>" + maxWaypoints + "</dl:MaxWaypoints><dl:WptNameUnique>true</dl:WptNameUnique>"
         "</dl:LimitExtension>";
}

inline std::string CustomMapsExtension() {
  return "<cm:CustomMapsExtension xmlns:cm=\"" + kMaker + "TalvexDeviceExtensions/CustomMaps/v1\">"
         "<cm:MaxImageFileSize>3145728</cm:MaxImageFileSize><cm:MaxImages>100</cm:MaxImages>"
         "<cm:AllowedFileType>jpg</cm:AllowedFileType><cm:AllowedFileType>kmz</cm:AllowedFileType>"
         "</cm:CustomMapsExtension>";
}

// Uses another prefix and namespace than the second version below, so that both can stand side by
// side in one Extensions element.
inline std::string DeviceExtensionV1(const std::string& ifix = "7") {
  return "<dx1:DeviceExtension xmlns:dx1=\"" + kMaker + "TalvexDeviceExtensions/v1\"><dx1:Ifix>" + ifix +
         "</dx1:Ifix></dx1:DeviceExtension>";
}

inline std::string DeviceExtensionV2(const std::string& imei = "490154203237518") {
  return "<dx2:DeviceExtension xmlns:dx2=\"" + kMaker + "TalvexDeviceExtensions/v2\"><dx2:Ifix>9</dx2:Ifix>"
         "<dx2:PhoneNumber>+4312345678</dx2:PhoneNumber><dx2:IMEI>" + imei + "</dx2:IMEI>"
         "<dx2:ActiveItem><dx2:Name>Inbox</dx2:Name><dx2:Location><dx2:Path>Talvex/Inbox</dx2:Path>"
         "<dx2:FileExtension>msg</dx2:FileExtension></dx2:Location></dx2:ActiveItem></dx2:DeviceExtension>";
}

// The path is expected in percent-encoded form: "%2Fext%20maps" stands for "/ext maps".
inline std::string DataTypeLocationExtension(const std::string& externalPath) {
  return "<dt:DataTypeLocationExtension xmlns:dt=\"" + kMaker + "TalvexDeviceExtensions/DataTypeLocation/v1\">"
         "<dt:ExternalPath>" + externalPath + "</dt:ExternalPath></dt:DataTypeLocationExtension>";
}

// An element of a namespace nobody registers.
inline std::string ForeignExtension() { return "<f:Note xmlns:f=\"urn:example:foreign\">kept out</f:Note>"; }

// A unit with a little of everything: several data types, update files, the link-protocol
// section and every extension.
inline Description_t FullUnit(int version) {
  Description_t d;
  d.version = version;
  d.displayName = "Hiking Unit";
  // The two GPSData entries differ on purpose in form: one path has slashes at both ends and no
  // base name, the other has neither slash but a base name. The external path is added for version
  // 2 alone.
  d.dataTypes = {
      {"GPSData", {{kGpx11, "/Talvex/GPX/", std::nullopt, "gpx", "InputOutput", ""},
                   {kGpx11, "Talvex/GPX/Current", "Current", "gpx", "OutputFromUnit", ""}}},
      {"FitnessHistory", {{"FIT", "Talvex/Activities", std::nullopt, "fit", "OutputFromUnit", ""}}},
      {"GeotaggedPhotos", {{"JPG", "DCIM", std::nullopt, "jpg", "InputOutput", ""}}},
      {"SupplementalMaps",
       {{"IMG", "Talvex", "gmapsupp", "img", "InputToUnit", version == 2 ? DataTypeLocationExtension("%2Fext%20maps") : ""}}},
      {"CustomMaps", {{"http://www.opengis.net/kml/2.2", "Talvex/CustomMaps", std::nullopt, "kmz", "InputOutput", ""}}},
  };
  // The second update has no description and a path with outer slashes, so that one unit shows
  // both forms.
  d.updates = {{"006-B1234-00", 3, 20, "System software", "Talvex/RemoteSW", "update.rgn"},
               {"006-B5678-00", 2, 5, std::nullopt, "/Talvex/Maps/", "maps.rgn"}};
  d.talvexMode = true;
  d.deviceExtensions = LimitExtension() + CustomMapsExtension() + DeviceExtensionV1() + DeviceExtensionV2() +
                       ForeignExtension();
  return d;
}

}  // namespace gdx_fixtures
