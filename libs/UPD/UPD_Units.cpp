#include "UPD_Units.h"

#include "BASE_Exception.h"

namespace upd {

UnitRegion_t::UnitRegion_t(int id, int major, int minor) : mId(id), mMajor(major), mMinor(minor) {}

UnitProduct_t::UnitProduct_t(std::wstring unitAlias, std::wstring productName, std::wstring partNumber,
                             std::wstring transferType)
    : mUnitAlias(std::move(unitAlias)),
      mProductName(std::move(productName)),
      mPartNumber(std::move(partNumber)),
      mTransferType(std::move(transferType)) {
  BASE_ASSERT(mTransferType == L"Serial" || mTransferType == L"USB" || mTransferType == L"Card");
}

}  // namespace upd
