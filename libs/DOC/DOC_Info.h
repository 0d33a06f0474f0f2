// The header at the start of every binary document: the document type, the header's
// own version, the version of the document's data layout, the version and build of the
// application that wrote it and (from header version 101 on) the application's name.
//
// On the wire (little-endian):
//   document type       u32, four ASCII characters, the first in the lowest byte
//   header version      u16
//   'D' record          [u32 length = 2]['D'][u16 data version]
//   'A' record          [u32 length]['A'][u16 application version]
//                       [build user NUL][build date NUL][build time NUL], ASCII
//   application name    ASCII bytes and NUL, only when the header version is above 100
// The layer checks neither type nor versions; each document reader compares them with
// its own expected values.
#pragma once

#include <cstdint>
#include <string>

#include "BIN_Stream.h"
#include "GLO_Optional.h"

namespace doc {

// A version times 100 (1.02 is 102).
class Version_t {
 public:
  Version_t(unsigned short value = 0) : mValue(value) {}  // NOLINT: a number converts
  unsigned short Value() const { return mValue; }
  // The value divided by 100 with two decimals: 102 gives "1.02".
  std::wstring String() const;
  bool operator==(Version_t const&) const = default;

 private:
  unsigned short mValue;
};

// The version of a document's data layout.
class ApplicationDataVersion_t {
 public:
  ApplicationDataVersion_t(Version_t version = Version_t()) : mVersion(version) {}  // NOLINT
  Version_t const& Version() const { return mVersion; }
  bool operator==(ApplicationDataVersion_t const&) const = default;

 private:
  Version_t mVersion;
};

// The application that wrote a document: its version (major * 100 + minor) and its
// build account, compile date and compile time.
class AppBuildInfo_t {
 public:
  AppBuildInfo_t() = default;
  AppBuildInfo_t(Version_t version, std::wstring const& buildUser, std::wstring const& buildDate,
                 std::wstring const& buildTime)
      : mVersion(version), mBuildUser(buildUser), mBuildDate(buildDate), mBuildTime(buildTime) {}

  Version_t const& Version() const { return mVersion; }
  std::wstring const& BuildUser() const { return mBuildUser; }
  std::wstring const& BuildDate() const { return mBuildDate; }
  std::wstring const& BuildTime() const { return mBuildTime; }
  bool operator==(AppBuildInfo_t const&) const = default;

 private:
  Version_t mVersion;
  std::wstring mBuildUser;
  std::wstring mBuildDate;
  std::wstring mBuildTime;
};

// The application's product name.
using AppName_t = std::wstring;

class Info_t {
 public:
  // The header version every writer of this system uses.
  static constexpr unsigned short mcHeaderVersion = 102;

  Info_t(uint32_t documentType, ApplicationDataVersion_t const& dataVersion, AppBuildInfo_t const& buildInfo,
         glo::Optional_t<AppName_t> const& appName, Version_t headerVersion);

  uint32_t DocumentType() const { return mDocumentType; }
  ApplicationDataVersion_t const& DataVersion() const { return mDataVersion; }
  AppBuildInfo_t const& BuildInfo() const { return mBuildInfo; }
  glo::Optional_t<AppName_t> const& AppName() const { return mAppName; }
  Version_t const& HeaderVersion() const { return mHeaderVersion; }

 private:
  uint32_t mDocumentType;
  ApplicationDataVersion_t mDataVersion;
  AppBuildInfo_t mBuildInfo;
  glo::Optional_t<AppName_t> mAppName;
  Version_t mHeaderVersion;
};

// The 16-bit value.
bin::ostream& operator<<(bin::ostream& out, Version_t const& version);
bin::istream& operator>>(bin::istream& in, Version_t& version);
// The 'D' record.
bin::ostream& operator<<(bin::ostream& out, ApplicationDataVersion_t const& version);
// Reads the 'D' record; a record of another type throws InvalidRecordTypeException_t;
// a record too short for the version sets errorbit on the stream.
bin::istream& operator>>(bin::istream& in, ApplicationDataVersion_t& version);
// The 'A' record, its texts in ASCII.
bin::ostream& operator<<(bin::ostream& out, AppBuildInfo_t const& info);
// Reads the 'A' record; as for the 'D' record.
bin::istream& operator>>(bin::istream& in, AppBuildInfo_t& info);
// The whole header. A header version above 100 needs the name (a failed assertion
// otherwise); the stream's encode encoding is ASCII afterwards.
bin::ostream& operator<<(bin::ostream& out, Info_t const& info);
// The whole header. A short or damaged header leaves the target as it was and shows in
// the stream's state; a misplaced record throws InvalidRecordTypeException_t.
bin::istream& operator>>(bin::istream& in, Info_t& info);

}  // namespace doc
