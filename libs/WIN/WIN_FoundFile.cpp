/*
 * Wraps the base library's folder search and converts its results to this library's types. Each
 * call forwards to the one search object held in mSearch, which exists from construction on, so a
 * search can be opened later or reopened. The derived class only converts between UTF-8 and wide
 * text around the same calls.
 */
#include "WIN_FoundFile.h"

#include "BASE_Exception.h"
#include "BASE_FileFound.h"
#include "BASE_Utf.h"

namespace win {

FoundFile_t::FoundFile_t() : mSearch(std::make_unique<base::file::FoundFile_t>()) {}

// Delegating to the default constructor creates mSearch before Open uses it.
FoundFile_t::FoundFile_t(const std::wstring& pattern) : FoundFile_t() { Open(pattern); }

FoundFile_t::~FoundFile_t() = default;

void FoundFile_t::Open(const std::wstring& pattern) { mSearch->Open(pattern); }

void FoundFile_t::Close() { mSearch->Close(); }

bool FoundFile_t::IsValid() const { return mSearch->IsValid(); }

FoundFile_t& FoundFile_t::operator++() {
  BASE_ASSERT(IsValid());
  ++*mSearch;
  return *this;
}

std::wstring FoundFile_t::Name() const { return mSearch->Name(); }

bool FoundFile_t::IsDirectory() const { return mSearch->IsDirectory(); }

unsigned long long FoundFile_t::Size() const { return static_cast<unsigned long long>(mSearch->Size()); }

glo::Time_t FoundFile_t::ModificationDate() const {
  return glo::Time_t(static_cast<long>(mSearch->ModificationDate()));
}

glo::Optional_t<glo::Time_t> FoundFile_t::CreationDate() const {
  const auto creation = mSearch->CreationDate();
  return glo::Time_t(static_cast<long>(creation ? creation.value() : 0.0));
}

MacFoundFile_t::MacFoundFile_t(const std::string& pattern) { Open(pattern); }

// The qualified call is needed because this overload hides the wide one of the base class.
void MacFoundFile_t::Open(const std::string& pattern) { FoundFile_t::Open(base::string::FromUtf8(pattern)); }

std::string MacFoundFile_t::NSName() const { return base::string::ToUtf8(Name()); }

}  // namespace win
