#include "WIN_FoundFile.h"

#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_FileFound.h"
#include "BASE_FileManager.h"
#include "BASE_Utf.h"

namespace win {

namespace bfp = base::file::platform;

class FoundFileImpl_t {
 public:
  explicit FoundFileImpl_t(FoundFile_t& owner) : mOwner(owner) {}

  bool Open(const std::wstring& path) {
    if (!base::file::detail::ListForPattern(path, mFolder, mPattern, mNames)) return false;
    Next();
    return true;
  }
  FoundFile_t& Next() {
    mCurrent.reset();
    std::wstring name;
    if (base::file::detail::NextMatch(mNames, mNext, mPattern, name)) {
      mCurrent = std::make_unique<std::wstring>(std::move(name));
    }
    return mOwner;
  }
  bool HasCurrent() const { return mCurrent != nullptr; }
  const std::wstring& Current() const { return *mCurrent; }
  std::string CurrentPath() const { return bfp::SystemPath(mFolder + L"/" + *mCurrent); }

 private:
  FoundFile_t& mOwner;
  std::wstring mFolder;
  std::wstring mPattern;
  std::vector<std::wstring> mNames;
  size_t mNext = 0;
  std::unique_ptr<std::wstring> mCurrent;
};

FoundFile_t::FoundFile_t() = default;

FoundFile_t::FoundFile_t(const std::wstring& pattern) { Open(pattern); }

FoundFile_t::~FoundFile_t() = default;

void FoundFile_t::Open(const std::wstring& pattern) {
  Close();
  auto impl = std::make_unique<FoundFileImpl_t>(*this);
  if (impl->Open(pattern)) mImpl = std::move(impl);
}

void FoundFile_t::Close() { mImpl.reset(); }

bool FoundFile_t::IsValid() const { return mImpl && mImpl->HasCurrent(); }

FoundFile_t& FoundFile_t::operator++() {
  BASE_ASSERT(IsValid());
  return mImpl->Next();
}

std::wstring FoundFile_t::Name() const { return IsValid() ? mImpl->Current() : std::wstring(); }

std::string FoundFile_t::CurrentSystemPath() const { return IsValid() ? mImpl->CurrentPath() : std::string(); }

bool FoundFile_t::IsDirectory() const {
  bfp::ItemInfo_t info;
  return IsValid() && bfp::Stat(CurrentSystemPath(), true, info) && info.isDirectory;
}

unsigned long long FoundFile_t::Size() const {
  bfp::ItemInfo_t info;
  return IsValid() && bfp::Stat(CurrentSystemPath(), true, info) ? info.size : 0;
}

glo::Time_t FoundFile_t::ModificationDate() const {
  bfp::ItemInfo_t info;
  if (!IsValid() || !bfp::Stat(CurrentSystemPath(), true, info)) return glo::Time_t(0L);
  return glo::Time_t(static_cast<long>(info.modification));
}

glo::Optional_t<glo::Time_t> FoundFile_t::CreationDate() const {
  bfp::ItemInfo_t info;
  if (!IsValid() || !bfp::Stat(CurrentSystemPath(), true, info)) return glo::Time_t(0L);
  return glo::Time_t(static_cast<long>(info.creation));
}

MacFoundFile_t::MacFoundFile_t(const std::string& pattern) { Open(pattern); }

void MacFoundFile_t::Open(const std::string& pattern) { FoundFile_t::Open(base::string::FromUtf8(pattern)); }

std::string MacFoundFile_t::NSName() const { return base::string::ToUtf8(Name()); }

}  // namespace win
