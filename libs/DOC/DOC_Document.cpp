/*
 * Ties a document's header and folder to a stream that is either borrowed from the caller or a
 * file opened and owned here. Constructors that handle the header do so in their bodies, once the
 * stream pointer is set; the nested forms take a header already known and leave the stream's
 * position alone.
 */
#include "DOC_Document.h"

#include "BASE_Exception.h"
#include "BIN_FileStream.h"

namespace doc {

namespace {

// The directory part of a path up to and including the last "/"; empty when it has none.
std::wstring FolderOf(std::wstring const& path) {
  std::size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// What an input holds before a header is read over it.
Info_t DefaultInfo() {
  return Info_t(0, ApplicationDataVersion_t(0), AppBuildInfo_t(0, L"", L"", L""), glo::Optional_t<AppName_t>(),
                Info_t::mcHeaderVersion);
}

}  // namespace

Input_t::Input_t(bin::istream& in, bool flag) : mInfo(DefaultInfo()), mFlag(flag), mStream(&in) {
  *mStream >> mInfo;
}

Input_t::Input_t(std::wstring const& path, bool flag)
    : mInfo(DefaultInfo()), mFlag(flag), mFolder(FolderOf(path)), mOwnedStream(new bin::ifstream(path)) {
  // Owned and borrowed streams are both reached through this plain pointer, so Stream() need not
  // tell them apart. A borrowed stream has to outlive the object.
  mStream = mOwnedStream.get();
  *mStream >> mInfo;
}

Input_t::Input_t(bin::istream& in, Info_t const& info, bool flag, std::wstring const& folder)
    : mInfo(info), mFlag(flag), mFolder(folder), mStream(&in) {}

Input_t::~Input_t() = default;

Output_t::Output_t(Info_t const& info, std::wstring const& path)
    : mInfo(info), mFolder(FolderOf(path)), mOwnedStream(new bin::ofstream(path)) {
  mStream = mOwnedStream.get();
  *mStream << mInfo;
}

Output_t::Output_t(Info_t const& info, bin::ostream& out) : mInfo(info), mStream(&out) { *mStream << mInfo; }

Output_t::Output_t(bin::ostream& out, Info_t const& info, std::wstring const& folder)
    : mInfo(info), mFolder(folder), mStream(&out) {}

Output_t::~Output_t() = default;

void OutputUnknownOptional(Output_t& out) {
  // Comes before the write, so a failed assertion leaves no marker in the stream.
  BASE_ASSERT(out.Info().HeaderVersion().Value() > 101);
  out.Stream() << false;
}

}  // namespace doc
