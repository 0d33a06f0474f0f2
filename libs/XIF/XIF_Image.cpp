#include "XIF_Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>
#include <vector>

// Exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Datum.h"
#include "GEO_Settings.h"
#include "GLO_StringToNum.h"
#include "GLO_WString.h"
#include "WIN_FileOps.h"
#include "XIF_Exception.h"
#include "XIF_Geotag.h"

namespace xif {

namespace xif_image {

// Degrees to semicircles: 2^31 / 180.
constexpr double cSemicirclesPerDegree = 2147483648.0 / 180.0;

// One latitude or longitude magnitude: degrees, minutes, seconds as unsigned rationals.
struct Dms_t {
  uint32_t degreesNum = 0, degreesDen = 1;
  uint32_t minutesNum = 0, minutesDen = 1;
  uint32_t secondsNum = 0, secondsDen = 100;
};

// Degrees to semicircles, truncated toward zero. A latitude too large for the type is held
// at its limit, beyond a pole, which the position refuses.
geo::Semicircle_t LatitudeSemicircles(double degrees) {
  const double value = degrees * cSemicirclesPerDegree;
  if (!(value > -2147483648.0)) return std::numeric_limits<geo::Semicircle_t>::min();
  if (!(value < 2147483647.0)) return std::numeric_limits<geo::Semicircle_t>::max();
  return static_cast<geo::Semicircle_t>(value);
}

// Degrees to semicircles, truncated toward zero. A longitude beyond +-180 degrees, or one
// that is no finite number, has no semicircle value: the photo then has no position.
// 180 degrees itself is the meridian of -180.
glo::Optional_t<geo::Semicircle_t> LongitudeSemicircles(double degrees) {
  if (!std::isfinite(degrees) || degrees < -180.0 || degrees > 180.0) return {};
  const double value = degrees * cSemicirclesPerDegree;
  if (value >= 2147483648.0) return std::numeric_limits<geo::Semicircle_t>::min();
  return static_cast<geo::Semicircle_t>(value);
}

// Hundredths of a metre of the altitude's magnitude, truncated toward zero. A product that
// lies within rounding noise of a whole number is that number, so that an altitude read as
// n/100 is written back as n/100 (0.29 x 100 is 28.999... in binary floating point).
int32_t AltitudeHundredths(double altitude) {
  const double product = std::fabs(altitude) * 100;
  if (!(product < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  const double nearest = std::nearbyint(product);
  if (std::fabs(product - nearest) <= 1e-9 * std::max(1.0, nearest)) return static_cast<int32_t>(nearest);
  return static_cast<int32_t>(product);
}

// Exiv2 writes warnings about odd metadata to standard error; a photo with odd metadata
// is still a photo.
void MuteExiv2() {
  static const bool muted = [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return true;
  }();
  (void)muted;
}

// The whole file behind an open descriptor, read from its start.
bool ReadWhole(int fd, std::vector<Exiv2::byte>& bytes) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(done + 65536);  // the file grew since fstat
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return true;
}

}  // namespace xif_image

namespace xi = xif_image;

class ImageImpl_t {
 public:
  enum class ExifKey_t {
    gpsVersion = 0,
    latitudeRef = 1,
    latitude = 2,
    longitudeRef = 3,
    longitude = 4,
    altitudeRef = 5,
    altitude = 6,
    dateTime = 7,
    dateTimeOriginal = 8,
    mapDatum = 9,
    orientation = 10,
    description = 11,
  };

  explicit ImageImpl_t(const std::wstring& path);

  std::wstring mPath;
  Exiv2::ExifData mExif;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Exiv2::Image::AutoPtr mImage;
#pragma GCC diagnostic pop
  glo::Optional_t<geo::Position_t> mPosition;
  glo::Optional_t<double> mAltitude;
  uint8_t mVersion[4] = {2, 2, 0, 0};
  std::map<ExifKey_t, Exiv2::ExifKey> mKeys;
  std::string mMapDatum;
  std::wstring mDescription;

  void ConstructKeyTable();
  glo::Optional_t<glo::Time_t> TimeCreated() const;
  glo::Time_t StringToDateTime(std::string text) const;
  void ExportExifData(const std::wstring& path) const;
  const Exiv2::ExifKey& Key(ExifKey_t key) const { return mKeys.at(key); }
  Exiv2::ExifData::iterator Find(ExifKey_t key) { return mExif.findKey(Key(key)); }
  Exiv2::ExifData::const_iterator Find(ExifKey_t key) const { return mExif.findKey(Key(key)); }
  bool Has(ExifKey_t key) { return Find(key) != mExif.end(); }
  void Replace(ExifKey_t key, const Exiv2::Value& value);
  double DmsValueToDegrees(ExifKey_t key);
  static xi::Dms_t DegreesToDms(double degrees);
  void UpdateDmsValue(ExifKey_t key, const xi::Dms_t& dms);
  void UpdateDateTimeModified();
  void SaveExifData();
  void WriteTagged(const Exiv2::ExifData& exif) const;
};

void ImageImpl_t::ConstructKeyTable() {
  mKeys.emplace(ExifKey_t::gpsVersion, Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID"));
  mKeys.emplace(ExifKey_t::latitudeRef, Exiv2::ExifKey("Exif.GPSInfo.GPSLatitudeRef"));
  mKeys.emplace(ExifKey_t::latitude, Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"));
  mKeys.emplace(ExifKey_t::longitudeRef, Exiv2::ExifKey("Exif.GPSInfo.GPSLongitudeRef"));
  mKeys.emplace(ExifKey_t::longitude, Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"));
  mKeys.emplace(ExifKey_t::altitudeRef, Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"));
  mKeys.emplace(ExifKey_t::altitude, Exiv2::ExifKey("Exif.GPSInfo.GPSAltitude"));
  mKeys.emplace(ExifKey_t::dateTime, Exiv2::ExifKey("Exif.Image.DateTime"));
  mKeys.emplace(ExifKey_t::dateTimeOriginal, Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
  // GPS tag 18: the map datum.
  mKeys.emplace(ExifKey_t::mapDatum, Exiv2::ExifKey(0x0012, "GPSInfo"));
  mKeys.emplace(ExifKey_t::orientation, Exiv2::ExifKey("Exif.Image.Orientation"));
  mKeys.emplace(ExifKey_t::description, Exiv2::ExifKey("Exif.Image.ImageDescription"));
}

ImageImpl_t::ImageImpl_t(const std::wstring& path) : mPath(path) {
  xi::MuteExiv2();
  bool exists = false;
  try {
    exists = win::FileExists(path);
  } catch (const base::except::Exception_t&) {
    exists = false;
  }
  if (!exists) BASE_THROW(UnknownImage_t);
  ConstructKeyTable();
  try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    mImage = Exiv2::ImageFactory::open(base::string::ToUtf8(path));
#pragma GCC diagnostic pop
  } catch (const Exiv2::AnyError&) {
    BASE_THROW(UnknownImage_t);
  }
  if (mImage.get() == nullptr) BASE_THROW(UnknownImage_t);
  mImage->readMetadata();
  if (mImage->exifData().empty()) return;
  mExif = mImage->exifData();

  if (auto version = Find(ExifKey_t::gpsVersion); version != mExif.end() && version->count() == 4) {
    for (long i = 0; i < 4; ++i) mVersion[i] = static_cast<uint8_t>(version->toLong(i) & 0xff);
  }
  if (Has(ExifKey_t::latitudeRef) && Has(ExifKey_t::latitude) && Has(ExifKey_t::longitudeRef) &&
      Has(ExifKey_t::longitude)) {
    double latitude = DmsValueToDegrees(ExifKey_t::latitude);
    double longitude = DmsValueToDegrees(ExifKey_t::longitude);
    if (Find(ExifKey_t::longitudeRef)->toString() == "W") longitude = -longitude;
    if (Find(ExifKey_t::latitudeRef)->toString() == "S") latitude = -latitude;
    const geo::Semicircle_t latitudeSemicircles = xi::LatitudeSemicircles(latitude);
    const glo::Optional_t<geo::Semicircle_t> longitudeSemicircles = xi::LongitudeSemicircles(longitude);
    if (longitudeSemicircles.IsKnown()) {
      mPosition = geo::Position_t(latitudeSemicircles, longitudeSemicircles.Value());
    } else {
      // The latitude is still checked, as for any photo with a position.
      geo::Position_t(latitudeSemicircles, 0);
    }
  }
  if (Has(ExifKey_t::altitudeRef) && Has(ExifKey_t::altitude)) {
    const Exiv2::Rational value = Find(ExifKey_t::altitude)->toRational(0);
    if (value.second != 0) {
      // The quotient in floating point: 12345/100 is 123.45 m, so a save writes it back as it
      // was read instead of cutting it to whole metres.
      double altitude = static_cast<double>(value.first) / value.second;
      if (Find(ExifKey_t::altitudeRef)->toLong(0) == 1) altitude = -altitude;
      mAltitude = altitude;
    }
  }
  if (auto datum = Find(ExifKey_t::mapDatum); datum != mExif.end()) mMapDatum = datum->toString();
  if (auto text = Find(ExifKey_t::description); text != mExif.end()) {
    mDescription = base::string::FromUtf8(text->toString());
  }
}

glo::Optional_t<glo::Time_t> ImageImpl_t::TimeCreated() const {
  const auto entry = Find(ExifKey_t::dateTimeOriginal);
  // 19 characters and the terminating NUL.
  if (entry == mExif.end() || entry->count() != 20) return {};
  try {
    return StringToDateTime(entry->toString());
  } catch (const base::except::OutOfRange_t&) {
    return {};
  } catch (const glo::BadNumberFormat_t&) {
    return {};
  }
}

glo::Time_t ImageImpl_t::StringToDateTime(std::string text) const {
  // "YYYY:MM:DD HH:MM:SS", also with "/" between the date's fields.
  const std::size_t space = text.find(' ');
  if (space == std::string::npos) BASE_THROW(base::except::OutOfRange_t, base::string::FromUtf8(text));
  text[space] = ':';
  std::replace(text.begin(), text.end(), '/', ':');
  const std::wstring wide = base::string::FromUtf8(text);
  const std::vector<std::wstring> pieces = glo::StrTokenize(wide, L":");
  if (pieces.size() != 6) BASE_THROW(base::except::OutOfRange_t, wide);
  uint16_t fields[6];
  for (std::size_t i = 0; i < 6; ++i) fields[i] = glo::StringToNum<uint16_t>(pieces[i], __FILE__, __LINE__);
  std::tm local{};
  local.tm_year = fields[0] - 1900;
  local.tm_mon = fields[1] - 1;
  local.tm_mday = fields[2];
  local.tm_hour = fields[3];
  local.tm_min = fields[4];
  local.tm_sec = fields[5];
  // The photo's clock runs in the computer's own time zone; the conversion decides on
  // daylight saving time.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds < 0) {
    const std::wstring fieldsText = L"Year " + std::to_wstring(local.tm_year) + L"\nMonth " +
                                    std::to_wstring(local.tm_mon) + L"\nDay " + std::to_wstring(local.tm_mday) +
                                    L"\nHour " + std::to_wstring(local.tm_hour) + L"\nMinute " +
                                    std::to_wstring(local.tm_min) + L"\nSecond " + std::to_wstring(local.tm_sec) +
                                    L"\nDST " + std::to_wstring(local.tm_isdst);
    BASE_THROW(base::except::OutOfRange_t, fieldsText);
  }
  return glo::Time_t(static_cast<long>(seconds));
}

void ImageImpl_t::ExportExifData(const std::wstring& path) const {
  Exiv2::ExifData copy;
  try {
    copy = mExif;
    if (auto orientation = copy.findKey(Key(ExifKey_t::orientation)); orientation != copy.end()) {
      copy.erase(orientation);
    }
  } catch (const Exiv2::AnyError&) {
    BASE_THROW(ExivError_t);
  }
  // The target is opened as a photo of its own: it must exist and be recognised.
  ImageImpl_t target(path);
  target.WriteTagged(copy);
}

double ImageImpl_t::DmsValueToDegrees(ExifKey_t key) {
  const auto entry = Find(key);
  if (entry->count() != 3) BASE_THROW(InvalidExifData_t);
  double degrees = 0;
  double divisor = 1;
  for (long i = 0; i < 3; ++i) {
    const Exiv2::Rational part = entry->toRational(i);
    if (part.second != 0) degrees += static_cast<double>(part.first) / part.second / divisor;
    divisor *= 60;
  }
  return degrees;
}

xi::Dms_t ImageImpl_t::DegreesToDms(double degrees) {
  const double a = std::fabs(degrees);
  xi::Dms_t dms;
  const double whole = std::floor(a);
  dms.degreesNum = static_cast<uint32_t>(whole);
  const double minutes = (a - whole) * 60;
  dms.minutesNum = static_cast<uint32_t>(std::floor(minutes));
  dms.secondsNum = static_cast<uint32_t>(std::floor((minutes - std::floor(minutes)) * 60 * 100));
  return dms;
}

void ImageImpl_t::Replace(ExifKey_t key, const Exiv2::Value& value) {
  if (auto entry = Find(key); entry != mExif.end()) mExif.erase(entry);
  mExif.add(Key(key), &value);
}

void ImageImpl_t::UpdateDmsValue(ExifKey_t key, const xi::Dms_t& dms) {
  Exiv2::URationalValue value;
  value.value_.emplace_back(dms.degreesNum, dms.degreesDen);
  value.value_.emplace_back(dms.minutesNum, dms.minutesDen);
  value.value_.emplace_back(dms.secondsNum, dms.secondsDen);
  Replace(key, value);
}

void ImageImpl_t::UpdateDateTimeModified() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[80];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  Replace(ExifKey_t::dateTime, Exiv2::AsciiValue(text));
}

void ImageImpl_t::SaveExifData() {
  try {
    if (mPosition.IsKnown()) {
      UpdateDateTimeModified();
      // GPSVersionID, GPSAltitudeRef and GPSAltitude are written in the types the Exif
      // standard gives them (BYTE, BYTE, RATIONAL), which every reader takes.
      Exiv2::DataValue version(Exiv2::unsignedByte);
      version.read(mVersion, 4, Exiv2::invalidByteOrder);
      Replace(ExifKey_t::gpsVersion, version);
      const double latitude = mPosition.Value().Lat() * (180.0 / 2147483648.0);
      const double longitude = mPosition.Value().Lon() * (180.0 / 2147483648.0);
      UpdateDmsValue(ExifKey_t::latitude, DegreesToDms(latitude));
      UpdateDmsValue(ExifKey_t::longitude, DegreesToDms(longitude));
      Replace(ExifKey_t::latitudeRef, Exiv2::AsciiValue(latitude < 0 ? "S" : "N"));
      Replace(ExifKey_t::longitudeRef, Exiv2::AsciiValue(longitude < 0 ? "W" : "E"));
      if (mAltitude.IsKnown()) {
        const double altitude = mAltitude.Value();
        Exiv2::URationalValue magnitude;
        magnitude.value_.emplace_back(static_cast<uint32_t>(xi::AltitudeHundredths(altitude)), 100);
        Replace(ExifKey_t::altitude, magnitude);
        const Exiv2::byte below = altitude < 0 ? 1 : 0;
        Exiv2::DataValue reference(Exiv2::unsignedByte);
        reference.read(&below, 1, Exiv2::invalidByteOrder);
        Replace(ExifKey_t::altitudeRef, reference);
      }
      Replace(ExifKey_t::mapDatum, Exiv2::AsciiValue(mMapDatum));
      Replace(ExifKey_t::description, Exiv2::AsciiValue(base::string::ToUtf8(mDescription)));
    }
  } catch (const Exiv2::AnyError&) {
    BASE_THROW(ExivError_t);
  }
  WriteTagged(mExif);
}

// The photo as it is on disk now is copied into memory, tagged there and written to a
// temporary file beside it with the photo's permissions, flushed to disk and renamed over
// the photo. A crash or a full disk half-way leaves the photo as it was, and so does every
// failure (ExivError_t). A symbolic link is followed: the photo it names is replaced and
// the link stays.
void ImageImpl_t::WriteTagged(const Exiv2::ExifData& exif) const {
  std::string file = base::string::ToUtf8(mPath);
  std::error_code error;
  if (std::filesystem::is_symlink(file, error)) {
    file = std::filesystem::canonical(file, error).string();
    if (error) BASE_THROW(ExivError_t);
  }
  std::vector<Exiv2::byte> bytes;
  struct stat st{};
  {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) BASE_THROW(ExivError_t);
    const bool read = xi::ReadWhole(fd, bytes) && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!read) BASE_THROW(ExivError_t);
  }
  try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr copy = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
#pragma GCC diagnostic pop
    // The file must still be a photo of the type that was opened.
    if (copy.get() == nullptr || copy->imageType() != mImage->imageType()) BASE_THROW(ExivError_t);
    copy->readMetadata();
    copy->setExifData(exif);
    copy->writeMetadata();
    Exiv2::BasicIo& io = copy->io();
    const std::string_view tagged(reinterpret_cast<const char*>(io.mmap()), static_cast<std::size_t>(io.size()));
    fnd::AtomicFileWriter_t writer(file, st.st_mode & 07777);
    if (!writer.Open()) BASE_THROW(ExivError_t);
    // Another owner's photo stays theirs where the rights allow it; elsewhere the copy
    // belongs to the writer, as any file it makes.
    [[maybe_unused]] const int owned = ::fchown(writer.Fd(), st.st_uid, st.st_gid);
    // The folder is not flushed: after a crash the photo is the tagged one or the old one,
    // whole either way, and a batch of photos is not held up by a journal commit each.
    if (!writer.Write(tagged) || !writer.Commit(nullptr, false)) BASE_THROW(ExivError_t);
  } catch (const Exiv2::AnyError&) {
    BASE_THROW(ExivError_t);
  }
}

Image_t::Image_t(const std::wstring& path) : mImpl(std::make_unique<ImageImpl_t>(path)) {}
Image_t::~Image_t() = default;

const std::wstring& Image_t::FileName() const { return mImpl->mPath; }
glo::Optional_t<geo::Position_t> Image_t::Position() const { return mImpl->mPosition; }
void Image_t::Position(const geo::Position_t& position) {
  mImpl->mPosition = position;
  mImpl->mMapDatum = base::string::ToUtf8(geo::DatumDisplayName(geo::Settings().Datum()));
}
glo::Optional_t<double> Image_t::Altitude() const { return mImpl->mAltitude; }
void Image_t::Altitude(const glo::Optional_t<double>& altitude) { mImpl->mAltitude = altitude; }
const std::wstring& Image_t::Description() const { return mImpl->mDescription; }
void Image_t::Description(const std::wstring& text) { mImpl->mDescription = text; }
glo::Optional_t<glo::Time_t> Image_t::TimeCreated() const { return mImpl->TimeCreated(); }
void Image_t::SaveExifData() { mImpl->SaveExifData(); }
void Image_t::ExportExifData(const std::wstring& path) const { mImpl->ExportExifData(path); }
bool Image_t::IsValid() const { return mImpl->mImage->good(); }

std::pair<gdb::WaypointId_t, gdb::Waypoint_t> Image_t::CreateWaypoint() const {
  BASE_ASSERT(mImpl->mPosition.IsKnown());
  const gdb::WaypointId_t key(gdb::Name_t(base::file::Path_t(mImpl->mPath).BaseExtension()),
                              gdb::WaypointType_t(gcPhotoWaypointType), false);
  gdb::Waypoint_t waypoint(mImpl->mPosition.Value());
  waypoint.ResetPhotoImage(mImpl->mPath);
  waypoint.Symbol(gcPhotoWaypointSymbol);
  waypoint.DisplayMode(gcPhotoWaypointDisplayMode);
  // The photo's creation time, else now (the stamp sets an unset creation time).
  waypoint.CreationTime(TimeCreated());
  waypoint.UpdateTimeStamp();
  return {key, waypoint};
}

}  // namespace xif
