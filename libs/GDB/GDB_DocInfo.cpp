/*
 * Builds the geodata headers from the running program's build record, each once, and judges files
 * and other headers against them. The type checks and the version texts rest on DocInfo(), so its
 * data version and the cases in ExternalGdbVersion must change together.
 */
#include "GDB_DocInfo.h"

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BIN_FileStream.h"
#include "DOC_Exception.h"
#include "WIN_ResourceString.h"

namespace gdb {

namespace gdb_docinfo {

doc::Info_t MakeInfo(unsigned short dataVersion, unsigned short headerVersion) {
  base::system::AppMetaData_t const& meta = base::system::AppMetaData();
  // Packs the version into one number: major 7 and minor 5 give 705. Versions stay distinct only
  // while the minor part is below 100.
  const auto appVersion = static_cast<unsigned short>(meta.Version().Major() * 100 + meta.Version().Minor());
  const doc::AppBuildInfo_t build(appVersion, meta.BuildUserId(), meta.BuildDate(), meta.BuildTime());
  // A header of version 100 has no place for the application name.
  glo::Optional_t<doc::AppName_t> name;
  if (headerVersion > 100) name.Value(meta.ProductName());
  return doc::Info_t(gcGdbDocumentType, doc::ApplicationDataVersion_t(dataVersion), build, name, headerVersion);
}

}  // namespace gdb_docinfo

doc::Info_t const& DocInfo() {
  using namespace gdb_docinfo;
  // The header version follows the constant in doc::Info_t, while the other three headers fix
  // theirs as numbers.
  static const doc::Info_t info = MakeInfo(109, doc::Info_t::mcHeaderVersion);
  return info;
}

doc::Info_t const& DatabaseInfo() {
  using namespace gdb_docinfo;
  static const doc::Info_t info = MakeInfo(gcCurrentDataVersion, 102);
  return info;
}

doc::Info_t const& PreviousInfo() {
  using namespace gdb_docinfo;
  static const doc::Info_t info = MakeInfo(108, 102);
  return info;
}

doc::Info_t const& PvnInfo() {
  using namespace gdb_docinfo;
  static const doc::Info_t info = MakeInfo(105, 100);
  return info;
}

bool IsPvnOrGdbFile(std::wstring const& path) {
  bin::ifstream in(path, fil::FileIntf_t::eShareRead);
  uint32_t type = 0;
  in >> type;
  // Only the leading type is compared, so a document of another data version passes too. A file
  // too short to hold the type fails the good() test.
  return in.good() && type == DocInfo().DocumentType();
}

std::wstring ExternalGdbVersion(doc::Info_t const& info) {
  // The header may come from a file: refuse it with an error the caller can catch.
  const unsigned short version = info.DataVersion().Version().Value();
  if (info.DocumentType() != DocInfo().DocumentType()) {
    BASE_THROW(doc::InvalidVersionException_t, version, DocInfo().DataVersion().Version().Value(),
               L"Not a geodata interchange document.");
  }
  // The type check alone is not enough: headers with data version 105 or 188 carry the same type
  // and end in the default branch.
  switch (version) {
    case 107:
      return L"1";
    case 108:
      return L"2";
    case 109:
      return L"3";
    default:
      BASE_THROW(doc::InvalidVersionException_t, version, DocInfo().DataVersion().Version().Value(),
                 L"Not a geodata interchange version.");
  }
}

std::wstring const& PreviousVersionMessage() {
  static const std::wstring text = win::ResourceString(L"gdb", L"IDS_GDB_408", __FILE__, __LINE__);
  return text;
}

std::wstring FutureVersionMessage() {
  // DocInfo() has data version 109, so the text receives "3".
  return win::ResourceString(L"gdb", L"IDS_GDB_409", __FILE__, __LINE__, ExternalGdbVersion(DocInfo()));
}

}  // namespace gdb
