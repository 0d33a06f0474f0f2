#include "TDB_Product.h"

#include <map>

#include "BIN_Record.h"
#include "BIN_Stream.h"
#include "GDI_Rect.h"
#include "TDB_Exception.h"
#include "TDB_Registry.h"
#include "TDB_Strings.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"

namespace tdb_product {

constexpr uint32_t kRenumberedProductId = 0x2C0000;
constexpr uint32_t kBaseMapProductId = 0x7F90001;
constexpr uint32_t kDefaultRoutingProductId = 0x20001;
constexpr double kSemicirclesPerDegree = 11930464.711111112;

// The product files of the first releases carry no version and no family: their product
// name finds both here. The names are those this system gives its own legacy fixtures;
// no product of another origin is known by them.
struct OldProductInfo_t {
  const char* familyName;
  uint16_t version;
};

const std::map<std::string, OldProductInfo_t>& OldProducts() {
  static const std::map<std::string, OldProductInfo_t> table = {
      {"Legacy Roads West", {"Legacy Roads", 0}},
      {"Legacy Roads East", {"Legacy Roads", 0}},
      {"Legacy Roads Central", {"Legacy Roads", 0}},
      {"Legacy Topo North", {"Legacy Topo", 200}},
      {"Legacy Topo South", {"Legacy Topo", 200}},
      {"Legacy Topo Islands", {"Legacy Topo", 200}},
      {"Legacy Marine Coast", {"Legacy Marine", 200}},
      {"Legacy Marine Lakes", {"Legacy Marine", 200}},
  };
  return table;
}

[[noreturn]] void Bad(uint16_t line, const std::wstring& name, const wchar_t* message) {
  throw tdb::BadProductInstallation_t(__FILE__, line, name, message, L"");
}

// Whether a look-ahead at the body yields a byte.
bool BytesRemain(bin::istream& body) { return body.good() && body.peek() >= 0; }

void WriteBox(bin::ostream& stream, const geo::Box_t& box) {
  stream << box.NE().Lat() << box.NE().Lon() << box.SW().Lat() << box.SW().Lon();
}

void ReadCorners(bin::istream& stream, int32_t (&corners)[4]) {
  stream >> corners[0] >> corners[1] >> corners[2] >> corners[3];
}

geo::Box_t BoxOf(const int32_t (&corners)[4]) {
  return geo::Box_t(geo::Position_t(corners[0], corners[1]), geo::Position_t(corners[2], corners[3]));
}

double Degrees(int32_t semicircles) { return semicircles / kSemicirclesPerDegree; }

}  // namespace tdb_product

namespace tdb {

namespace tp = tdb_product;

Product_t::UnsupportedFormatVersion_t::UnsupportedFormatVersion_t(const char* file, uint16_t line)
    : glo::Exception_t(file, line, std::wstring()) {}

Product_t::Product_t(uint32_t productId)
    : mProductId(productId),
      mSecondProductId(productId),
      mName(Strings().NoMapString()),
      mRegions(new RegionDir_t(productId)) {}

Product_t::Product_t(const std::wstring& name, const std::wstring& directory, const std::wstring& baseMapDirectory,
                     const std::wstring& productFilePath, const glo::Optional_t<Notice_t>& notice,
                     const std::vector<std::wstring>& startupLogos, const std::vector<std::wstring>& aboutLogos,
                     bool installedMapsFromFolder, DataFormat_t dataFormat, InstallType_t installType,
                     const glo::Optional_t<std::wstring>& mapLogosFolder, bool installFlag)
    : mDirectory(directory),
      mBaseMapDirectory(baseMapDirectory),
      mProductFilePath(productFilePath),
      mNotice(notice),
      mStartupLogos(startupLogos),
      mAboutLogos(aboutLogos),
      mDataFormat(dataFormat),
      mInstallType(installType),
      mMapLogosFolder(mapLogosFolder),
      mInstallFlag(installFlag),
      mName(name),
      mRegions(new RegionDir_t(0)),
      mInstalledMapsFromFolder(installedMapsFromFolder),
      mDescriptionFlag(false) {}

Product_t::Product_t(const std::wstring& name, uint32_t productId, uint32_t secondProductId, Version_t version,
                     DataFormat_t dataFormat, InstallType_t installType, MapSeries_t series,
                     const geo::Box_t& extents, const geo::Box_t& regionBounds, bool carriedByte1, bool displayFlag,
                     bool hasDem, int32_t codePage, const std::wstring& directory,
                     const std::wstring& baseMapDirectory, uint8_t carriedByte2, const Copyright_t& copyrights,
                     const SeachartMetaDataIntf_t* chartMetaData)
    : mDirectory(directory),
      mBaseMapDirectory(baseMapDirectory),
      mDataFormat(dataFormat),
      mInstallType(installType),
      mInstallFlag(true),
      mProductId(productId),
      mSecondProductId(secondProductId),
      mName(name),
      mRegions(new RegionDir_t(productId)),
      mVersion(version),
      mCopyrights(copyrights),
      mCarriedByte1(carriedByte1 ? 1 : 0),
      mCarriedByte2(carriedByte2),
      mDisplayFlag(displayFlag),
      mSeries(series),
      mExtents(extents),
      mRegionBounds(regionBounds),
      mCodePage(codePage),
      mHasDem(hasDem),
      mValueA(331u),
      mValueB(483u),
      mIsCardProduct(true) {
  if (chartMetaData != nullptr) mChartMetaData.reset(chartMetaData->Clone().release());
}

Product_t::Product_t(const Product_t& other)
    : mDirectory(other.mDirectory),
      mBaseMapDirectory(other.mBaseMapDirectory),
      mProductFilePath(other.mProductFilePath),
      mNotice(other.mNotice),
      mStartupLogos(other.mStartupLogos),
      mAboutLogos(other.mAboutLogos),
      mDataFormat(other.mDataFormat),
      mInstallType(other.mInstallType),
      mMapLogosFolder(other.mMapLogosFolder),
      mInstallFlag(other.mInstallFlag),
      mProductId(other.mProductId),
      mSecondProductId(other.mSecondProductId),
      mFormatVersion(other.mFormatVersion),
      mName(other.mName),
      mRegions(other.mRegions),
      mFamilyName(other.mFamilyName),
      mVersion(other.mVersion),
      mCopyrights(other.mCopyrights),
      mCarriedByte1(other.mCarriedByte1),
      mCarriedByte2(other.mCarriedByte2),
      mCarriedFlags{other.mCarriedFlags[0], other.mCarriedFlags[1], other.mCarriedFlags[2], other.mCarriedFlags[3]},
      mRegionNames(other.mRegionNames),
      mSubRegionNames(other.mSubRegionNames),
      mSignature(other.mSignature),
      mMaxNodeBits(other.mMaxNodeBits),
      mInstalledMapsFromFolder(other.mInstalledMapsFromFolder),
      mDisplayFlag(other.mDisplayFlag),
      mSeries(other.mSeries),
      mImageFlag(other.mImageFlag),
      mExtents(other.mExtents),
      mRegionBounds(other.mRegionBounds),
      mCodePage(other.mCodePage),
      mKeptValue(other.mKeptValue),
      mHasDem(other.mHasDem),
      mAllowsVectorProfiling(other.mAllowsVectorProfiling),
      mScreenFlag(other.mScreenFlag),
      mValueA(other.mValueA),
      mValueB(other.mValueB),
      mMaxScreenWidth(other.mMaxScreenWidth),
      mMaxScreenHeight(other.mMaxScreenHeight),
      mFileDate(other.mFileDate),
      mExtraValue(other.mExtraValue),
      mNotRouteable(other.mNotRouteable),
      mDescriptionFlag(other.mDescriptionFlag),
      mIsCardProduct(other.mIsCardProduct) {
  if (other.mChartMetaData.get() != nullptr) mChartMetaData.reset(other.mChartMetaData->Clone().release());
}

Product_t& Product_t::operator=(const Product_t& other) {
  if (this == &other) return *this;
  Product_t copy(other);
  // Members are swapped one by one: the auto pointer moves on assignment.
  std::swap(mDirectory, copy.mDirectory);
  std::swap(mBaseMapDirectory, copy.mBaseMapDirectory);
  std::swap(mProductFilePath, copy.mProductFilePath);
  mNotice = copy.mNotice;
  std::swap(mStartupLogos, copy.mStartupLogos);
  std::swap(mAboutLogos, copy.mAboutLogos);
  mDataFormat = copy.mDataFormat;
  mInstallType = copy.mInstallType;
  mMapLogosFolder = copy.mMapLogosFolder;
  mInstallFlag = copy.mInstallFlag;
  mProductId = copy.mProductId;
  mSecondProductId = copy.mSecondProductId;
  mFormatVersion = copy.mFormatVersion;
  std::swap(mName, copy.mName);
  mRegions = copy.mRegions;
  std::swap(mFamilyName, copy.mFamilyName);
  mVersion = copy.mVersion;
  mCopyrights = copy.mCopyrights;
  mCarriedByte1 = copy.mCarriedByte1;
  mCarriedByte2 = copy.mCarriedByte2;
  for (int i = 0; i < 4; ++i) mCarriedFlags[i] = copy.mCarriedFlags[i];
  mRegionNames = copy.mRegionNames;
  mSubRegionNames = copy.mSubRegionNames;
  mSignature = copy.mSignature;
  mMaxNodeBits = copy.mMaxNodeBits;
  mInstalledMapsFromFolder = copy.mInstalledMapsFromFolder;
  mDisplayFlag = copy.mDisplayFlag;
  mSeries = copy.mSeries;
  mImageFlag = copy.mImageFlag;
  mExtents = copy.mExtents;
  mRegionBounds = copy.mRegionBounds;
  mCodePage = copy.mCodePage;
  mKeptValue = copy.mKeptValue;
  mHasDem = copy.mHasDem;
  mAllowsVectorProfiling = copy.mAllowsVectorProfiling;
  mScreenFlag = copy.mScreenFlag;
  mValueA = copy.mValueA;
  mValueB = copy.mValueB;
  mMaxScreenWidth = copy.mMaxScreenWidth;
  mMaxScreenHeight = copy.mMaxScreenHeight;
  mFileDate = copy.mFileDate;
  mExtraValue = copy.mExtraValue;
  mNotRouteable = copy.mNotRouteable;
  mDescriptionFlag = copy.mDescriptionFlag;
  mChartMetaData = copy.mChartMetaData;
  mIsCardProduct = copy.mIsCardProduct;
  mProjectionAngleCache.MakeUnknown();
  return *this;
}

Product_t::~Product_t() = default;

void Product_t::Read(bin::istream& stream) {
  if (!mProductFilePath.empty() && win::FileExists(mProductFilePath)) {
    mFileDate = win::FileModificationDate(mProductFilePath);
  }
  bin::oldrecord_t header(' ');
  stream >> header;
  if (!stream.good() || header.type() != 'P') tp::Bad(static_cast<uint16_t>(__LINE__), mName, L"Invalid product record type");
  header.encodingg(stream.encodingg());
  ReadHeader(header);
  // From here on every text of the file is in the product's code page.
  stream.encodingg(glo::Optional_t<unsigned int>(win::EncodingFromWindowsCodePage(static_cast<unsigned>(mCodePage))));
  mRegions->ProductId(mProductId);

  for (;;) {
    const int next = stream.good() ? stream.peek() : -1;
    if (next < 0) break;
    switch (next) {
      case 'B':
      case 'L':
        if (mRegions->Size() != 0) tp::Bad(static_cast<uint16_t>(__LINE__), L"", L"Duplicate region dir records");
        mRegions->Read(stream);
        break;
      case 'C':
      case 'D':
        if (!mCopyrights.Empty()) tp::Bad(static_cast<uint16_t>(__LINE__), L"", L"Duplicate copyright records");
        mCopyrights.Read(stream);
        break;
      case 'R': mRegionNames.Read(stream); break;
      case 'S': mSubRegionNames.Read(stream); break;
      case 'T': mSignature.Read(stream); break;
      default: {
        bin::oldrecord_t skipped(' ');
        stream >> skipped;
        break;
      }
    }
  }
  mRegionBounds = mRegions->BuildBoundingBox();
  if (mCopyrights.Empty()) mCopyrights.AddCopyright(Copyright_t::DefaultCopyright());
}

void Product_t::ReadHeader(bin::istream& body) {
  uint32_t productId = 0;
  uint16_t formatVersion = 0;
  std::string name;
  body >> productId >> formatVersion >> name;
  if (!body.good()) tp::Bad(static_cast<uint16_t>(__LINE__), mName, L"Error reading product info");
  if (productId == tp::kRenumberedProductId) productId = tp::kRenumberedProductId + 1;
  mProductId = productId;
  mSecondProductId = productId;
  mFormatVersion = formatVersion;
  if (formatVersion >= 500) throw UnsupportedFormatVersion_t(__FILE__, static_cast<uint16_t>(__LINE__));

  std::string familyName;
  if (tp::BytesRemain(body)) {
    uint16_t version = mVersion.Value();
    body >> version >> familyName;
    mVersion = Version_t(version);
  } else {
    const auto row = tp::OldProducts().find(name);
    // The name comes from the file: an unknown one is a bad installation, not a fault of
    // the program.
    if (row == tp::OldProducts().end()) tp::Bad(static_cast<uint16_t>(__LINE__), mName, L"Error reading product info");
    familyName = row->second.familyName;
    if (row->second.version > 99) {
      mVersion = Version_t(row->second.version);
    } else {
      const uint16_t year = mFileDate.YearUtc();
      if (year == 1998) {
        mVersion = Version_t(200);
      } else if (year == 1999) {
        mVersion = Version_t(201);
      } else {
        throw glo::Exception_t(__FILE__, static_cast<uint16_t>(__LINE__), std::wstring());
      }
    }
  }

  if (tp::BytesRemain(body)) {  // group B
    body >> mCarriedByte1 >> mCarriedByte2;
    for (uint8_t& flag : mCarriedFlags) body >> flag;
    uint32_t dropped = 0;
    body >> dropped;
  }
  if (tp::BytesRemain(body)) {  // group C
    body >> mMaxNodeBits;
  } else if (mProductId == tp::kDefaultRoutingProductId) {
    mMaxNodeBits = 24;
  }
  if (tp::BytesRemain(body)) {  // group D
    bool seriesFlag = mSeries == eMapSeries0;
    int32_t corners[4] = {0, 0, 0, 0};
    body >> mDisplayFlag >> seriesFlag >> mImageFlag;
    mSeries = seriesFlag ? eMapSeries0 : eMapSeries2;
    tp::ReadCorners(body, corners);
    if (body.good() && (corners[0] != 0 || corners[1] != 0 || corners[2] != 0 || corners[3] != 0)) {
      mExtents = tp::BoxOf(corners);
    }
  }
  if (tp::BytesRemain(body)) body >> mCodePage;  // group E
  const win::StringEncoding_t encoding = win::EncodingFromWindowsCodePage(static_cast<unsigned>(mCodePage));
  mName = mProductId == tp::kBaseMapProductId ? Strings().BaseMapString() : win::ToWide(name, encoding);
  mFamilyName = win::ToWide(familyName, encoding);

  if (tp::BytesRemain(body)) body >> mKeptValue;  // group F
  if (tp::BytesRemain(body)) {                    // group G
    bool dropped = false;
    body >> dropped;
  }
  if (tp::BytesRemain(body)) body >> mHasDem >> mAllowsVectorProfiling;  // group H
  if (tp::BytesRemain(body)) {                                           // group I
    uint32_t a = 0;
    uint32_t b = 0;
    body >> a >> b;
    if (a != 0) mValueA = a;
    if (b != 0) mValueB = b;
  }
  if (tp::BytesRemain(body)) {  // group J
    uint32_t width = 0;
    uint32_t height = 0;
    body >> mScreenFlag >> width >> height;
    if (width != 0) mMaxScreenWidth = width;
    if (height != 0) mMaxScreenHeight = height;
  }
  if (tp::BytesRemain(body)) {  // group K
    uint16_t extra = 0;
    body >> extra;
    if (extra != 0) mExtraValue = extra;
  }
  if (tp::BytesRemain(body)) body >> mNotRouteable;  // group L
}

void Product_t::WriteCardProduct(bin::ostream& stream) const {
  stream.encodingp(glo::Optional_t<unsigned int>(win::Utf8Encoding()));
  stream << mName << mProductId << mVersion.Value() << static_cast<int32_t>(mDataFormat)
         << static_cast<int32_t>(mInstallType) << static_cast<int32_t>(mSeries);
  tp::WriteBox(stream, mExtents);
  tp::WriteBox(stream, mRegionBounds);
  stream.put(mCarriedByte1 != 0 ? 1 : 0);
  stream << mDisplayFlag << mHasDem << mCodePage << mDirectory << mBaseMapDirectory << mCarriedByte2;
  const SeachartMetaDataIntf_t* metaData = mChartMetaData.get();
  const uint16_t kind =
      metaData == nullptr ? 0 : (metaData->IsSeachartMetaData() ? 2 : (metaData->IsOldSeachartMetaData() ? 1 : 0));
  stream << kind;
  if (kind != 0) metaData->Write(stream);
  const Copyright_t::Set_t& texts = mCopyrights.Set();
  if (texts.size() > 0xFFFFFFFFull) throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"");
  stream << static_cast<uint32_t>(texts.size());
  for (const Copyright_t::CopyrightInfo_t& entry : texts) stream << entry.Text();
  stream << mSecondProductId;
}

void Product_t::ReadCardProduct(bin::istream& stream, const std::wstring& defaultBaseMapDirectory) {
  mInstallFlag = true;
  mCarriedFlags[0] = 1;
  mCarriedFlags[1] = 1;
  mCarriedFlags[2] = 1;
  mCarriedFlags[3] = 0;
  mMaxNodeBits = 0;
  mInstalledMapsFromFolder = false;
  mImageFlag = false;
  mKeptValue = 10000;
  mAllowsVectorProfiling = false;
  mScreenFlag = false;
  mNotRouteable = false;
  mDescriptionFlag = true;
  mIsCardProduct = true;
  stream.encodingg(glo::Optional_t<unsigned int>(win::Utf8Encoding()));

  uint16_t version = mVersion.Value();
  int32_t dataFormat = 0;
  int32_t installType = 0;
  int32_t series = 0;
  int32_t extents[4] = {0, 0, 0, 0};
  int32_t bounds[4] = {0, 0, 0, 0};
  uint8_t carried1 = mCarriedByte1;
  uint16_t kind = 0;
  stream >> mName >> mProductId >> version >> dataFormat >> installType >> series;
  mVersion = Version_t(version);
  tp::ReadCorners(stream, extents);
  tp::ReadCorners(stream, bounds);
  stream >> carried1 >> mDisplayFlag >> mHasDem >> mCodePage >> mDirectory >> mBaseMapDirectory >> mCarriedByte2;
  mCarriedByte1 = carried1;
  stream >> kind;
  if (!stream.good()) return;
  if (kind == 1 || kind == 2) {
    glo::AutoPtr<SeachartMetaDataIntf_t> metaData(kind == 2 ? static_cast<SeachartMetaDataIntf_t*>(new SeachartMetaData_t)
                                                            : new OldSeachartMetaData_t);
    metaData->Read(stream);
    if (!stream.good()) return;
    mChartMetaData = metaData;
  }
  uint32_t count = 0;
  stream >> count;
  if (!stream.good()) return;
  Copyright_t copyrights;
  for (uint32_t i = 0; i < count; ++i) {
    std::wstring text;
    stream >> text;
    if (!stream.good()) return;
    copyrights.AddCopyright(text);
  }
  uint32_t secondProductId = 0;
  stream >> secondProductId;
  if (!stream.good()) return;
  const geo::Box_t extentsBox = tp::BoxOf(extents);
  const geo::Box_t boundsBox = tp::BoxOf(bounds);
  mSecondProductId = secondProductId;
  mCopyrights = copyrights;
  mDataFormat = static_cast<DataFormat_t>(dataFormat);
  mInstallType = static_cast<InstallType_t>(installType);
  mSeries = static_cast<MapSeries_t>(series);
  mExtents = extentsBox;
  mRegionBounds = boundsBox;
  if ((mInstallType == eCardWithoutBaseMap || mInstallType == eEncryptedCardWithoutBaseMap) &&
      !win::DirectoryExists(mBaseMapDirectory)) {
    mBaseMapDirectory = defaultBaseMapDirectory;
  }
  if (!mValueA.IsKnown()) mValueA = 331u;
  if (!mValueB.IsKnown()) mValueB = 483u;
}

bool Product_t::IsRouteable() const { return (mMaxNodeBits != 0 || mIsCardProduct) && !mNotRouteable; }

bool Product_t::AllowVectorProfiling() const {
  if (mProductId <= 0xFFFF && mProductId >= 6 && mProductId <= 9) return true;
  const uint32_t family = mProductId >> 16;
  if (family == 30 || family == 43 || family == 52) return true;
  return mAllowsVectorProfiling;
}

bool Product_t::HasFishingContour() const {
  return mChartMetaData.get() != nullptr && mChartMetaData->HasFishingContour();
}

bool Product_t::IsRestrictingScreenSize(const gdi::Rect_t& rect) const {
  if (!mMaxScreenWidth.IsKnown() || !mMaxScreenHeight.IsKnown()) return false;
  return rect.GetWidth() > mMaxScreenWidth.Value() || rect.GetHeight() > mMaxScreenHeight.Value();
}

void Product_t::RestrictedScreenExtents(const gdi::Rect_t& in, gdi::Rect_t& out) const {
  out = in;
  if (!mMaxScreenWidth.IsKnown() || !mMaxScreenHeight.IsKnown()) return;
  const float inWidth = static_cast<float>(in.GetWidth());
  const float inHeight = static_cast<float>(in.GetHeight());
  const float maxWidth = static_cast<float>(mMaxScreenWidth.Value());
  const float maxHeight = static_cast<float>(mMaxScreenHeight.Value());
  const float width = inWidth > maxWidth ? maxWidth : inWidth;
  const float height = inHeight > maxHeight ? maxHeight : inHeight;
  const float shiftX = (inWidth - width) / 2.0f;
  const float shiftY = (inHeight - height) / 2.0f;
  out = gdi::Rect_t(in.GetLeft() + shiftX, in.GetTop() + shiftY, width, height);
}

geo::Box_t Product_t::Extents(const geo::Box_t* openMapExtents) const {
  if (!mExtents.IsEmpty()) return mExtents;
  BASE_ASSERT(openMapExtents != nullptr);
  return *openMapExtents;
}

double Product_t::ProjectionAngle(const geo::Box_t* openMapExtents) const {
  if (mProjectionAngleCache.IsKnown()) return mProjectionAngleCache.Value();
  double angle = 0;
  const glo::Optional_t<uint8_t> user = Registry().ProjectionAngle(mProductId);
  if (user.IsKnown()) {
    angle = user.Value();
  } else {
    geo::Box_t box;
    if (!mRegionBounds.IsEmpty()) {
      box = mRegionBounds;
    } else if (openMapExtents != nullptr) {
      box = Extents(openMapExtents);
    }
    if (box.IsEmpty() || box.Height() >= 0x20000000u) {
      angle = 35;
    } else {
      angle = tp::Degrees(box.Center().Lat());
      const double north = tp::Degrees(box.North());
      const double south = tp::Degrees(box.South());
      if (tp::Degrees(box.East()) < -40 && tp::Degrees(box.West()) > -175 && north > 55 && south < 55) {
        angle = south + (55 - south) * 0.5;
      }
    }
  }
  mProjectionAngleCache = angle;
  return angle;
}

glo::Optional_t<uint8_t> Product_t::UserProjectionAngle() const { return Registry().ProjectionAngle(mProductId); }

void Product_t::UserProjectionAngle(const glo::Optional_t<uint8_t>& angle) const {
  Registry().ProjectionAngle(mProductId, angle);
}

}  // namespace tdb
