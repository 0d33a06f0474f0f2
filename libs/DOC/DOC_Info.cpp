#include "DOC_Info.h"

#include "BASE_Exception.h"
#include "BIN_Record.h"
#include "DOC_Exception.h"
#include "WIN_Encoding.h"

namespace doc {

namespace {
constexpr char kDataVersionRecord = 'D';
constexpr char kBuildInfoRecord = 'A';
}  // namespace

std::wstring Version_t::String() const {
  std::wstring text = std::to_wstring(mValue / 100) + L".";
  unsigned hundredths = mValue % 100;
  text += static_cast<wchar_t>(L'0' + hundredths / 10);
  text += static_cast<wchar_t>(L'0' + hundredths % 10);
  return text;
}

Info_t::Info_t(uint32_t documentType, ApplicationDataVersion_t const& dataVersion,
               AppBuildInfo_t const& buildInfo, glo::Optional_t<AppName_t> const& appName,
               Version_t headerVersion)
    : mDocumentType(documentType),
      mDataVersion(dataVersion),
      mBuildInfo(buildInfo),
      mAppName(appName),
      mHeaderVersion(headerVersion) {}

bin::ostream& operator<<(bin::ostream& out, Version_t const& version) { return out << version.Value(); }

bin::istream& operator>>(bin::istream& in, Version_t& version) {
  unsigned short value = 0;
  in >> value;
  if (in.good()) version = Version_t(value);
  return in;
}

bin::ostream& operator<<(bin::ostream& out, ApplicationDataVersion_t const& version) {
  bin::record_t record(kDataVersionRecord);
  record << version.Version();
  return out << record;
}

bin::istream& operator>>(bin::istream& in, ApplicationDataVersion_t& version) {
  if (!in.good()) return in;
  bin::record_t record(kDataVersionRecord);
  in >> record;
  if (!in.good()) return in;
  if (record.type() != kDataVersionRecord) {
    BASE_THROW(InvalidRecordTypeException_t, record.type(), kDataVersionRecord,
               L"Did not read an Application Data Version Record from the Binary Stream.");
  }
  Version_t value;
  record >> value;
  if (!record.good()) in.setstate(bin::ios::errorbit);
  else version = ApplicationDataVersion_t(value);
  return in;
}

bin::ostream& operator<<(bin::ostream& out, AppBuildInfo_t const& info) {
  bin::record_t record(kBuildInfoRecord);
  record.encodingp(win::AsciiEncoding());
  record << info.Version() << info.BuildUser() << info.BuildDate() << info.BuildTime();
  return out << record;
}

bin::istream& operator>>(bin::istream& in, AppBuildInfo_t& info) {
  if (!in.good()) return in;
  bin::record_t record(kBuildInfoRecord);
  in >> record;
  if (!in.good()) return in;
  if (record.type() != kBuildInfoRecord) {
    BASE_THROW(InvalidRecordTypeException_t, record.type(), kBuildInfoRecord,
               L"Did not read an Application Version Record from the Binary Stream.");
  }
  record.encodingg(win::AsciiEncoding());
  Version_t version;
  std::wstring user, date, time;
  record >> version >> user >> date >> time;
  if (!record.good()) in.setstate(bin::ios::errorbit);
  else info = AppBuildInfo_t(version, user, date, time);
  return in;
}

bin::ostream& operator<<(bin::ostream& out, Info_t const& info) {
  out << static_cast<unsigned int>(info.DocumentType()) << info.HeaderVersion() << info.DataVersion()
      << info.BuildInfo();
  if (info.HeaderVersion().Value() > 100) {
    BASE_ASSERT(info.AppName().IsKnown());
    out.encodingp(win::AsciiEncoding());
    out << info.AppName().Value();
  }
  return out;
}

bin::istream& operator>>(bin::istream& in, Info_t& info) {
  if (!in.good()) return in;
  unsigned int type = 0;
  Version_t headerVersion;
  ApplicationDataVersion_t dataVersion;
  AppBuildInfo_t buildInfo;
  in >> type >> headerVersion >> dataVersion >> buildInfo;
  glo::Optional_t<AppName_t> name;
  if (in.good() && headerVersion.Value() > 100) {
    in.encodingg(win::AsciiEncoding());
    std::wstring text;
    in >> text;
    if (in.good()) name.Value(text);
  }
  // A header cut short anywhere leaves the target as it was.
  if (!in.good()) return in;
  info = Info_t(type, dataVersion, buildInfo, name, headerVersion);
  return in;
}

}  // namespace doc
