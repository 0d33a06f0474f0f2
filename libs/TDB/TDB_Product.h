// An installed map product: what its installation says (folders, files, install type)
// and what its product file says (ids, names, versions, code page, coverage, routing and
// display attributes, copyrights, region names, the region tree and a signature block);
// with the reader of the product file and the compact form a card product travels in.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Box.h"
#include "GLO_AutoPtr.h"
#include "GLO_Exception.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"
#include "TDB_ProductRecords.h"
#include "TDB_RegionDir.h"
#include "TDB_SeachartMetaData.h"
#include "TDB_Types.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace gdi {
class Rect_t;
}

namespace tdb {

class Product_t {
 public:
  class UnsupportedFormatVersion_t : public glo::Exception_t {
   public:
    UnsupportedFormatVersion_t(const char* file, uint16_t line);
  };

  using Notice_t = std::pair<std::wstring, uint32_t>;  // path, text encoding

  // An empty product with both ids set (the no-map placeholder, the start of a card
  // product).
  explicit Product_t(uint32_t productId = 0);
  // A product of an installation, before its product file is read.
  Product_t(const std::wstring& name, const std::wstring& directory, const std::wstring& baseMapDirectory,
            const std::wstring& productFilePath, const glo::Optional_t<Notice_t>& notice,
            const std::vector<std::wstring>& startupLogos, const std::vector<std::wstring>& aboutLogos,
            bool installedMapsFromFolder, DataFormat_t dataFormat, InstallType_t installType,
            const glo::Optional_t<std::wstring>& mapLogosFolder, bool installFlag);
  // A complete card product.
  Product_t(const std::wstring& name, uint32_t productId, uint32_t secondProductId, Version_t version,
            DataFormat_t dataFormat, InstallType_t installType, MapSeries_t series, const geo::Box_t& extents,
            const geo::Box_t& regionBounds, bool carriedByte1, bool displayFlag, bool hasDem, int32_t codePage,
            const std::wstring& directory, const std::wstring& baseMapDirectory, uint8_t carriedByte2,
            const Copyright_t& copyrights, const SeachartMetaDataIntf_t* chartMetaData);
  // Shares the region tree, clones the chart metadata, starts without a cached angle.
  Product_t(const Product_t& other);
  Product_t& operator=(const Product_t& other);
  ~Product_t();

  // Reads the product file.
  void Read(bin::istream& stream);
  void ReadCardProduct(bin::istream& stream, const std::wstring& defaultBaseMapDirectory);
  void WriteCardProduct(bin::ostream& stream) const;

  bool IsRouteable() const;
  bool AllowVectorProfiling() const;
  bool HasFishingContour() const;
  bool HasDynamicIsobaths() const { return false; }
  bool IsRestrictingScreenSize(const gdi::Rect_t& rect) const;
  void RestrictedScreenExtents(const gdi::Rect_t& in, gdi::Rect_t& out) const;
  // The product's extents, else those of its open map. The map is given by its extents,
  // null while it is not open (a broken precondition when the product has none).
  geo::Box_t Extents(const geo::Box_t* openMapExtents) const;
  // The projection angle in degrees, computed once and kept.
  double ProjectionAngle(const geo::Box_t* openMapExtents) const;
  glo::Optional_t<uint8_t> UserProjectionAngle() const;
  void UserProjectionAngle(const glo::Optional_t<uint8_t>& angle) const;

  const std::wstring& Directory() const { return mDirectory; }
  // A card product whose card image moved.
  void Directory(const std::wstring& directory) { mDirectory = directory; }
  const std::wstring& BaseMapDirectory() const { return mBaseMapDirectory; }
  const std::wstring& ProductFilePath() const { return mProductFilePath; }
  const glo::Optional_t<Notice_t>& Notice() const { return mNotice; }
  const std::vector<std::wstring>& StartupLogos() const { return mStartupLogos; }
  const std::vector<std::wstring>& AboutLogos() const { return mAboutLogos; }
  DataFormat_t DataFormat() const { return mDataFormat; }
  InstallType_t InstallType() const { return mInstallType; }
  const glo::Optional_t<std::wstring>& MapLogosFolder() const { return mMapLogosFolder; }
  bool InstallFlag() const { return mInstallFlag; }
  uint32_t ProductId() const { return mProductId; }
  uint32_t SecondProductId() const { return mSecondProductId; }
  uint16_t FormatVersion() const { return mFormatVersion; }
  const std::wstring& Name() const { return mName; }
  const RegionDir_t& Regions() const { return *mRegions; }
  const std::wstring& FamilyName() const { return mFamilyName; }
  Version_t Version() const { return mVersion; }
  const Copyright_t& Copyrights() const { return mCopyrights; }
  uint8_t CarriedByte1() const { return mCarriedByte1; }
  uint8_t CarriedByte2() const { return mCarriedByte2; }
  const uint8_t* CarriedFlags() const { return mCarriedFlags; }
  const RegionNames_t& RegionNames() const { return mRegionNames; }
  const SubRegionNames_t& SubRegionNames() const { return mSubRegionNames; }
  const Signature_t& Signature() const { return mSignature; }
  uint8_t MaxNodeBits() const { return mMaxNodeBits; }
  bool InstalledMapsFromFolder() const { return mInstalledMapsFromFolder; }
  bool DisplayFlag() const { return mDisplayFlag; }
  MapSeries_t Series() const { return mSeries; }
  bool ImageFlag() const { return mImageFlag; }
  const geo::Box_t& ExtentsBox() const { return mExtents; }
  const geo::Box_t& RegionBounds() const { return mRegionBounds; }
  int32_t CodePage() const { return mCodePage; }
  uint32_t KeptValue() const { return mKeptValue; }
  bool HasDem() const { return mHasDem; }
  bool AllowsVectorProfiling() const { return mAllowsVectorProfiling; }
  bool ScreenFlag() const { return mScreenFlag; }
  const glo::Optional_t<uint32_t>& ValueA() const { return mValueA; }
  const glo::Optional_t<uint32_t>& ValueB() const { return mValueB; }
  const glo::Optional_t<uint32_t>& MaxScreenWidth() const { return mMaxScreenWidth; }
  const glo::Optional_t<uint32_t>& MaxScreenHeight() const { return mMaxScreenHeight; }
  const glo::Time_t& FileDate() const { return mFileDate; }
  const glo::Optional_t<uint16_t>& ExtraValue() const { return mExtraValue; }
  bool NotRouteable() const { return mNotRouteable; }
  bool DescriptionFlag() const { return mDescriptionFlag; }
  const SeachartMetaDataIntf_t* ChartMetaData() const { return mChartMetaData.get(); }
  bool IsCardProduct() const { return mIsCardProduct; }

 private:
  void ReadHeader(bin::istream& stream);

  std::wstring mDirectory;
  std::wstring mBaseMapDirectory;
  std::wstring mProductFilePath;
  glo::Optional_t<Notice_t> mNotice;
  std::vector<std::wstring> mStartupLogos;
  std::vector<std::wstring> mAboutLogos;
  DataFormat_t mDataFormat = eDataFormatDefault;
  InstallType_t mInstallType = eLegacy;
  glo::Optional_t<std::wstring> mMapLogosFolder;
  bool mInstallFlag = true;
  uint32_t mProductId = 0;
  uint32_t mSecondProductId = 0;
  uint16_t mFormatVersion = 0;
  std::wstring mName;
  glo::SmartPtr_t<RegionDir_t> mRegions;
  std::wstring mFamilyName;
  Version_t mVersion;
  Copyright_t mCopyrights;
  uint8_t mCarriedByte1 = 0;
  uint8_t mCarriedByte2 = 32;
  uint8_t mCarriedFlags[4] = {1, 1, 1, 0};
  RegionNames_t mRegionNames;
  SubRegionNames_t mSubRegionNames;
  Signature_t mSignature;
  uint8_t mMaxNodeBits = 0;
  bool mInstalledMapsFromFolder = false;
  bool mDisplayFlag = false;
  MapSeries_t mSeries = eMapSeries2;
  bool mImageFlag = false;
  geo::Box_t mExtents;
  geo::Box_t mRegionBounds;
  int32_t mCodePage = 1252;
  uint32_t mKeptValue = 10000;
  bool mHasDem = false;
  bool mAllowsVectorProfiling = false;
  bool mScreenFlag = false;
  glo::Optional_t<uint32_t> mValueA;
  glo::Optional_t<uint32_t> mValueB;
  glo::Optional_t<uint32_t> mMaxScreenWidth;
  glo::Optional_t<uint32_t> mMaxScreenHeight;
  glo::Time_t mFileDate{0L};
  glo::Optional_t<uint16_t> mExtraValue;
  bool mNotRouteable = false;
  bool mDescriptionFlag = true;
  glo::AutoPtr<SeachartMetaDataIntf_t> mChartMetaData;
  bool mIsCardProduct = false;
  mutable glo::Optional_t<double> mProjectionAngleCache;
};

}  // namespace tdb
