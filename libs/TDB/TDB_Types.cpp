/*
 * Turns install kinds and versions into text.
 */
#include "TDB_Types.h"

#include "BASE_Number.h"

namespace tdb {

std::wstring InstallTypeToString(const InstallType_t& type) {
  switch (type) {
    case eLegacy: return L"Legacy";
    case eBundle: return L"Bundle";
    case eCard: return L"Card";
    case eCardWithoutBaseMap: return L"CardWithoutBaseMap";
    case eEncryptedCard: return L"EncryptedCard";
    case eEncryptedCardWithoutBaseMap: return L"EncryptedCardWithoutBaseMap";
  }
  // Reached by a number outside the enumeration, such as one cast from stored data.
  return L"Unknown";
}

// Dividing by 100.0 rather than 100 keeps the decimals: 405 gives "4.05".
std::wstring Version_t::String() const { return base::number::WFormatC(L"%.2f", mValue / 100.0); }

}  // namespace tdb
