/*
 * Builds an error as a tree of ae1 elements and turns that tree into the report XML or into text
 * for the user. MakeExtra packs the message and attachments, MakeException joins them to the
 * source position, MakeApplication describes the program from given values or from the running
 * program's metadata, and MakeError adds the computer and the time. ClientError_t owns the
 * finished tree through mError, which is null in an empty record. The accessors reach it through
 * Held and fail when it is null, whereas Xml and UserDisplayText return an empty string. Copying a
 * record copies the tree, so two records share no state.
 */
#include "ERR_ClientError.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "ERR_AE1.h"
#include "GLO_ErrorReport.h"
#include "GLO_Time.h"
#include "WIN_Encoding.h"
#include "WIN_Language.h"
#include "WIN_SystemInfo.h"
#include "XML_OStream.h"
#include "XML_WildcardPtr.h"

namespace err_clienterror {

// The whole file, or nothing when it is no regular file or cannot be read.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::wstring& path) {
  std::error_code error;
  const std::filesystem::path file(base::string::ToUtf8(path));
  // The error_code form reports a missing or inaccessible path as false instead of throwing, so
  // the caller can simply skip that attachment.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// "logs/today/a.txt" gives "a.txt"; a path without a slash comes back whole, and one that ends in
// a slash gives an empty name.
std::wstring LastComponent(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

xml::Optional_t<ae1::Extra_t> MakeExtra(const std::wstring& text, const err::Files_t& files) {
  // With neither text nor files the result stays unset, so the report has no extra element at all.
  if (text.empty() && files.empty()) return xml::Optional_t<ae1::Extra_t>();
  ae1::Extra_t extra;
  if (!text.empty()) extra.texts.push_back(text);
  if (!files.empty()) {
    xml::WildcardPtr_t element(new bf1::BinaryFile_t());
    bf1::BinaryFile_t* binaryFile = &element.Make<bf1::BinaryFile_t>();
    for (const auto& [description, path] : files) {
      std::optional<std::vector<unsigned char>> bytes = ReadWholeFile(path);
      // An attachment that cannot be read is left out, and the error is still recorded with the
      // others.
      if (!bytes) continue;
      // The content is copied into the record here, so changing or deleting the file afterwards
      // does not alter the report.
      bf1::File_t file(*bytes);
      // Only the last component is stored, which keeps the folders of the path out of this
      // element.
      file.fileName = xml::String_t(LastComponent(path));
      file.description = xml::String_t(description);
      binaryFile->files.push_back(file);
    }
    extra.elements.Elements({element});
  }
  return extra;
}

ae1::Exception_t MakeException(const std::wstring& sourceFileName, uint16_t line, const std::wstring& text,
                               const std::string& subId, const err::Files_t& files) {
  ae1::Exception_t exception(ae1::SourceCodeLocation_t(sourceFileName, line));
  if (!subId.empty()) exception.subId = ae1::Token_t(win::ToWide(subId, glo::gcErrStdEncoding()));
  exception.extra = MakeExtra(text, files);
  return exception;
}

ae1::Application_t MakeApplication(const base::system::Version_t& version, const std::wstring& buildDate,
                                   const std::wstring& buildTime, const std::wstring& buildType,
                                   const std::wstring& builder, const std::wstring& name,
                                   const std::wstring& partNumber) {
  // The checked values first: a refused build type or part number builds nothing.
  const ae1::BuildType_t type(buildType);
  const ae1::PartNumber_t part(partNumber);
  const ae1::Version_t numbers(version.Major(), version.Minor(), version.Build(), version.Revision());
  return ae1::Application_t(name, ae1::Build_t(numbers, type, buildDate + L", " + buildTime, builder),
                            win::AppLanguageId(), part);
}

ae1::Application_t RunningApplication() {
  const base::system::AppMetaData_t& meta = base::system::AppMetaData();
  return MakeApplication(meta.Version(), meta.BuildDate(), meta.BuildTime(), meta.BuildType(), meta.BuildUserId(),
                         meta.ProductName(), meta.PartNumber());
}

ae1::Computer_t ThisComputer() {
  const uint64_t ram = win::RamSizeKilobytes();
  // The element holds 32 bits, so a larger size is capped at 4294967295 KB. A bare cast would wrap
  // instead: 4294967296 KB would be reported as 0.
  return ae1::Computer_t(win::OsStr(), win::ProcessorStr(),
                         static_cast<uint32_t>(std::min<uint64_t>(ram, std::numeric_limits<uint32_t>::max())));
}

std::unique_ptr<ae1::Error_t> MakeError(const ae1::Exception_t& exception, const ae1::Application_t& application) {
  return std::make_unique<ae1::Error_t>(exception, application, ThisComputer(), glo::Time_t());
}

}  // namespace err_clienterror

namespace err {

namespace ns = err_clienterror;

// "src/io/reader.cpp" gives "READER.CPP". A null pointer is treated as an empty path and gives an
// empty name.
std::wstring Filename(const char* file) {
  std::wstring name = ns::LastComponent(base::string::FromUtf8(file != nullptr ? file : ""));
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return name;
}

ClientError_t::ClientError_t() = default;

ClientError_t::ClientError_t(const char* file, uint16_t line, const std::wstring& text, const std::string& subId,
                             const Files_t& files) {
  Set(file, line, text, subId, files);
}

ClientError_t::ClientError_t(const char* file, uint16_t line, const std::wstring& text,
                             const base::system::Version_t& version, const std::wstring& buildDate,
                             const std::wstring& buildTime, const std::wstring& buildType, const std::wstring& builder,
                             const std::wstring& applicationName, const std::wstring& partNumber,
                             const std::string& subId, const Files_t& files) {
  // Made before MakeException reads the attachments, so a refused build type or part number throws
  // before any file is opened.
  const ae1::Application_t application =
      ns::MakeApplication(version, buildDate, buildTime, buildType, builder, applicationName, partNumber);
  // The err:: qualifier is needed: inside the class, plain Filename finds the member without
  // parameters, which hides the free function.
  mError = ns::MakeError(ns::MakeException(err::Filename(file), line, text, subId, files), application);
}

ClientError_t::ClientError_t(const std::wstring& source, const std::wstring& text, const Files_t& files) {
  const ae1::Application_t application = ns::RunningApplication();
  mError = ns::MakeError(ns::MakeException(source, 0, text, std::string(), files), application);
}

ClientError_t::ClientError_t(const ClientError_t& other)
    : mError(other.mError ? std::make_unique<ae1::Error_t>(*other.mError) : nullptr) {}

ClientError_t::ClientError_t(const ae1::Error_t& error) : mError(std::make_unique<ae1::Error_t>(error)) {}

ClientError_t& ClientError_t::operator=(const ClientError_t& other) {
  // The copy is complete before the old error is released, so if copying throws, this record keeps
  // what it had.
  if (this != &other) mError = other.mError ? std::make_unique<ae1::Error_t>(*other.mError) : nullptr;
  return *this;
}

// Defined here because the header only forward-declares ae1::Error_t, and unique_ptr needs the
// complete type to delete it.
ClientError_t::~ClientError_t() = default;

void ClientError_t::Set(const char* file, uint16_t line, const std::wstring& text, const std::string& subId,
                        const Files_t& files) {
  // The old error goes first, so if building the new one throws, the record is left empty and does
  // not keep the previous error.
  mError.reset();
  const ae1::Application_t application = ns::RunningApplication();
  mError = ns::MakeError(ns::MakeException(err::Filename(file), line, text, subId, files), application);
}

// A const method can hand out a mutable reference because constness of the unique_ptr does not
// extend to what it points to; the setters depend on this. The reference is valid only until Set
// or an assignment replaces the error.
ae1::Error_t& ClientError_t::Held() const {
  BASE_ASSERT(mError != nullptr);
  return *mError;
}

const ae1::Error_t& ClientError_t::Get() const { return Held(); }

std::wstring ClientError_t::Filename() const { return Held().exception.sourceCodeLocation.sourceFileName.Value(); }

uint16_t ClientError_t::Linenumber() const { return Held().exception.sourceCodeLocation.sourceFileLine.Value(); }

// The optional returned here always has a value, since an empty record already fails in Held.
std::optional<std::wstring> ClientError_t::Application() const { return Held().application.name.Value(); }

base::system::Version_t ClientError_t::AppVersion() const {
  const ae1::Version_t& v = Held().application.build.version;
  return base::system::Version_t(v.versionMajor, v.versionMinor, v.buildMajor, v.buildMinor);
}

std::wstring ClientError_t::BuildType() const { return Held().application.build.type.Value(); }

std::wstring ClientError_t::PartNumber() const { return Held().application.partNumber.Value(); }

uint16_t ClientError_t::LanguageID() const { return Held().application.languageId.Value(); }

std::optional<std::wstring> ClientError_t::UserEmail() const {
  const ae1::Error_t& error = Held();
  if (!error.userEmail.IsKnown()) return std::nullopt;
  // The first Value unwraps the optional element, the second takes the text out of the token.
  return error.userEmail.Value().Value();
}

// nullopt removes the element from the report, while an empty string counts as a value and sets
// it.
void ClientError_t::UserEmail(const std::optional<std::wstring>& email) {
  ae1::Error_t& error = Held();
  if (email) {
    error.userEmail = ae1::Token_t(*email);
  } else {
    error.userEmail.MakeUnknown();
  }
}

std::optional<std::wstring> ClientError_t::UserDescription() const {
  const ae1::Error_t& error = Held();
  if (!error.userDescription.IsKnown()) return std::nullopt;
  return error.userDescription.Value().Value();
}

void ClientError_t::UserDescription(const std::optional<std::wstring>& description) {
  ae1::Error_t& error = Held();
  if (description) {
    error.userDescription = xml::String_t(*description);
  } else {
    error.userDescription.MakeUnknown();
  }
}

std::string ClientError_t::Xml() const {
  if (!mError) return std::string();
  xml::Vector_t<ae1::Error_t> errors;
  // The document takes a list of errors; a record contributes exactly one, as a copy.
  errors.push_back(*mError);
  const ae1::ErrorReport_t report(errors);
  xml::OStringStream_t stream;
  report.Write(stream);
  return stream.Str();
}

std::wstring ClientError_t::UserDisplayText() const {
  if (!mError) return std::wstring();
  const ae1::Error_t& error = *mError;
  const ae1::Build_t& build = error.application.build;
  const std::wstring& type = build.type.Value();
  const glo::Time_t& time = error.time.Value();
  std::wostringstream out;
  out << L"\nApp: " << error.application.name.Value();
  // tm_gmtoff counts seconds east of UTC. Dividing as double keeps partial hours: 19800 prints as
  // 5.5 and -18000 as -5.
  out << L"\nAt: " << time.ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eMediumTime) << L" (UTC"
      << static_cast<double>(time.Local().tm_gmtoff) / 3600.0 << L")";
  out << L"\nOS: " << error.computer.operatingSystem.Value();
  out << L"\nProcessor: " << error.computer.processor.Value() << L", RAM: " << error.computer.ramSize.Value();
  out << L"\n" << error.exception.sourceCodeLocation.sourceFileName.Value() << L"-"
      << error.exception.sourceCodeLocation.sourceFileLine.Value() << L"-" << build.version.versionMajor.Value()
      << L"." << build.version.versionMinor.Value() << L"." << build.version.buildMajor.Value();
  if (type == L"Release") out << L"." << build.version.buildMinor.Value();
  // Internal and Alpha builds also show their build time, and only Internal adds the builder.
  if (type == L"Internal" || type == L"Alpha") {
    out << L"\n" << build.time.Value();
    if (type == L"Internal") out << L"(" << build.builder.Value() << L")";
  }
  if (error.exception.extra.IsKnown()) {
    const ae1::Extra_t& extra = error.exception.extra.Value();
    out << L"\n";
    for (const std::wstring& text : extra.texts) out << text;
    for (const xml::WildcardPtr_t& element : extra.elements.Elements()) {
      // The wildcard list can hold elements of other classes, for instance in a record made from
      // an existing Error_t; the cast picks out the attachments and passes over the rest.
      const auto* binaryFile = dynamic_cast<const bf1::BinaryFile_t*>(element.Get());
      if (binaryFile == nullptr) continue;
      for (const bf1::File_t& file : binaryFile->files) {
        // Files are listed by description, so one without a description is not mentioned.
        if (file.description.IsKnown()) out << L"\nAttached File: " << file.description.Value().Value();
      }
    }
  }
  return out.str();
}

std::wstring ClientError_t::FormattedVersion() const {
  const ae1::Build_t& build = Held().application.build;
  std::wostringstream out;
  out << build.version.versionMajor.Value() << L"." << build.version.versionMinor.Value() << L"."
      << build.version.buildMajor.Value();
  // The fourth number and the type name go together: a Release build shows neither.
  if (build.type.Value() != L"Release") out << L"." << build.version.buildMinor.Value() << L" " << build.type.Value();
  return out.str();
}

}  // namespace err
