#include "TDB_ProductRecords.h"

#include "BIN_Record.h"
#include "TDB_Exception.h"

namespace tdb_productrecords {

// The maker's own notice of the years 1995-1999 as older files spell it, and the notice of
// the legacy map-data supplier in capitals with its mixed-case form. These spellings are
// the ones this system writes into its own legacy product files.
const wchar_t* const kMakerUpperCaseNotice = L"COPYRIGHT 1995-1999 TALVEX LTD.";
const wchar_t* const kSupplierUpperCaseNotice = L"COPYRIGHT NORTHSTAR MAPPING INC.";
const wchar_t* const kSupplierNotice = L"Copyright \u00A9 NorthStar Mapping Inc.";

// Reads one record of the given type from the stream; a record of another type throws
// the bad-installation error with the message.
bool ReadRecord(bin::istream& stream, bin::oldrecord_t& record, char type, const wchar_t* message) {
  stream >> record;
  if (!stream.good() || record.type() != type) {
    throw tdb::BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), L"", message, L"");
  }
  return true;
}

}  // namespace tdb_productrecords

namespace tdb {

namespace tpr = tdb_productrecords;

// The search is case-sensitive, so a text with TALVEX in capitals leaves f0 clear.
Copyright_t::CopyrightInfo_t::CopyrightInfo_t(const std::wstring& text)
    : mFlags{text.find(L"Talvex") != std::wstring::npos, true, false, false, false, true}, mText(text) {}

Copyright_t::CopyrightInfo_t::CopyrightInfo_t(const std::wstring& text, bool f0, bool f1, bool f2, bool f3, bool f4,
                                              bool f5, float value)
    : mFlags{f0, f1, f2, f3, f4, f5}, mText(text), mValue(value) {}

// f0 and f1 each need two bits, 0x200 together with 0x004 or 0x002, and the top byte is a value in
// tenths. For 0x0F000304, f0 and f5 are set, f1 is clear because 0x002 is missing, and the value
// is 15 / 10 = 1.5.
Copyright_t::CopyrightInfo_t Copyright_t::CopyrightInfo_t::FromFlags(uint32_t a, const std::wstring& text) {
  return CopyrightInfo_t(text, (a & 0x204) == 0x204, (a & 0x202) == 0x202, (a >> 11) & 1u, (a >> 10) & 1u, a & 1u,
                         (a >> 8) & 1u, static_cast<float>(a >> 24) / 10.0f);
}

const std::wstring& Copyright_t::DefaultCopyright() {
  static const std::wstring text = L"Copyright \u00A9 1995-1999 Talvex Ltd.";
  return text;
}

// The set is emptied first, so a wrong record type leaves it empty. Unlike the other readers here,
// this one throws on a stream that is already bad instead of returning.
void Copyright_t::Read(bin::istream& stream) {
  mSet.clear();
  bin::oldrecord_t record(' ');
  stream >> record;
  if (!stream.good() || (record.type() != 'C' && record.type() != 'D')) {
    throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), L"", L"Invalid copyright record type",
                                   L"");
  }
  if (record.type() == 'C') {
    for (;;) {
      std::wstring text;
      record >> text;
      if (!record.good()) break;
      // Replaced before the insert, because f0 is worked out from the text and the set compares
      // texts: the maker's capitals form would miss f0 and could stand beside its mixed-case twin.
      if (text == tpr::kSupplierUpperCaseNotice) {
        text = tpr::kSupplierNotice;
      } else if (text == tpr::kMakerUpperCaseNotice) {
        text = DefaultCopyright();
      }
      mSet.insert(CopyrightInfo_t(text));
    }
    return;
  }
  for (;;) {
    uint32_t flags = 0;
    record >> flags;
    if (!record.good()) break;
    std::wstring text;
    record >> text;
    // Running out of data before the flags is the normal end of the list, but flags without a text
    // mean a damaged record.
    if (!record.good()) {
      throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), L"",
                                     L"Error reading copyright string", L"");
    }
    mSet.insert(CopyrightInfo_t::FromFlags(flags, text));
  }
}

void Copyright_t::AddCopyright(const std::wstring& text) { mSet.insert(CopyrightInfo_t(text)); }

void Copyright_t::AddShownCopyrights(const Copyright_t& other) {
  for (const CopyrightInfo_t& entry : other.mSet) {
    if (entry.F5() && !entry.F4()) AddCopyright(entry.Text());
  }
}

void RegionNames_t::Read(bin::istream& stream) {
  if (!stream.good()) return;
  mNames.clear();
  bin::oldrecord_t record(' ');
  tpr::ReadRecord(stream, record, 'R', L"Invalid region name record type");
  for (;;) {
    uint8_t code = 0;
    std::wstring name;
    // Code and name are read as a pair before the test, so a code whose name is cut off is dropped
    // without an error.
    record >> code >> name;
    if (!record.good()) break;
    mNames.emplace(code, name);  // the first name of a code stays
  }
}

void SubRegionNames_t::Read(bin::istream& stream) {
  if (!stream.good()) return;
  mNames.clear();
  bin::oldrecord_t record(' ');
  tpr::ReadRecord(stream, record, 'S', L"Invalid subregion name record type");
  for (;;) {
    SubRegionKey_t key;
    std::wstring name;
    record >> key.region >> key.subRegion >> name;
    if (!record.good()) break;
    mNames.emplace(key, name);
  }
}

void Signature_t::Read(bin::istream& stream) {
  if (!stream.good()) return;
  mBytes.clear();
  bin::oldrecord_t record(' ');
  tpr::ReadRecord(stream, record, 'T', L"Invalid signature record type");
  // The whole record body is kept as raw bytes, with no fields parsed.
  mBytes.assign(record.Buffer().begin(), record.Buffer().end());
}

}  // namespace tdb
