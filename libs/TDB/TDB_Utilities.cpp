/*
 * Answers questions about installed products by combining the product directory with a per-product
 * cache of installed map ids. The region functions walk a product's regions, keep the leaves and
 * ask that cache which are installed; the first question about a product fills its entry, and
 * later changes in its folder are not noticed. A product id carries its family number in the upper
 * 16 bits, which is how family-wide facts are found.
 */
#include "TDB_Utilities.h"

#include <algorithm>
#include <cwctype>

#include "BASE_Exception.h"
#include "FIL_Exception.h"
#include "GEO_Box.h"
#include "GEO_Polyline.h"
#include "GLO_WString.h"
#include "MPL_CustomDrawTypes.h"
#include "TDB_ProductDir.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"
#include "WIN_Language.h"

namespace tdb_utilities {

// The maker's street-map product line: its two-letter abbreviation and full name. The
// abbreviation is this system's own choice; no product name of another origin uses it.
const wchar_t* const kStreetLineAbbreviation = L"TS";
const wchar_t* const kStreetLineWords[2] = {L"Talvex", L"Streets"};

// Splits a name into the words NameMatch compares. Empty pieces from neighbouring delimiters are
// dropped, and a leading abbreviation becomes the two words of the full name, so short and long
// forms give the same list.
std::vector<std::wstring> NameTokens(const std::wstring& text) {
  std::vector<std::wstring> tokens = glo::StrMultiDelimiterTokenize(text, L" .");
  tokens.erase(std::remove(tokens.begin(), tokens.end(), std::wstring()), tokens.end());
  if (!tokens.empty() && tokens.front() == kStreetLineAbbreviation) {
    tokens.front() = kStreetLineWords[1];
    tokens.insert(tokens.begin(), kStreetLineWords[0]);
  }
  if (!tokens.empty()) {
    // Cuts the last word from its last zero on, so "Maps 4.10" and "Maps 4.1" both end in "4",
    // "1".
    std::wstring& last = tokens.back();
    const size_t zero = last.rfind(L'0');
    if (zero != std::wstring::npos) last.erase(zero);
  }
  return tokens;
}

bool IsLeaf(const tdb::Region_t* region) { return dynamic_cast<const tdb::LeafRegion_t*>(region) != nullptr; }

// Adds the sizes of files whose name contains the given text; the match is case-sensitive and may
// fall anywhere in the name.
uint64_t SumOf(const std::vector<tdb::LeafRegion_t::File_t>& files, const wchar_t* kind) {
  uint64_t sum = 0;
  for (const auto& file : files) {
    if (file.second.find(kind) != std::wstring::npos) sum += file.first;
  }
  return sum;
}

}  // namespace tdb_utilities

namespace tdb {

namespace tu = tdb_utilities;

uint64_t LeafRegion_t::SizeOfDemFiles() const { return tu::SumOf(mFiles, L".DEM"); }

uint64_t LeafRegion_t::SizeOfNodFiles() const {
  uint64_t sum = tu::SumOf(mFiles, L".NOD");
  // For this one product, when the matching files already account for the whole region size and
  // there are exactly five files, the fifth file's size is added once more. The count check also
  // keeps index 4 in range.
  if (ProductId() == 0x20001 && sum == Size() && mFiles.size() == 5) sum += mFiles[4].first;
  return sum;
}

// Returns the cached entry or builds it. A product that does not take its maps from a folder is
// marked as wholly installed and needs no scan; otherwise the image files in its folder decide.
// The reference stays valid as other products are added, because map nodes do not move.
const InstalledMaps_t::Maps_t& InstalledMaps_t::Load(const uint32_t& productId) const {
  const auto found = mProducts.find(productId);
  if (found != mProducts.end()) return found->second;
  Maps_t& entry = mProducts[productId];
  const Product_t& product = ProductDir().FindProduct(productId);
  entry.allInstalled = !product.InstalledMapsFromFolder();
  if (product.InstalledMapsFromFolder()) {
    std::wstring folder = product.Directory();
    // The pattern is appended directly, so the folder must end in a separator; either kind is
    // accepted.
    if (folder.empty() || (folder.back() != L'/' && folder.back() != L'\\')) folder += L'/';
    for (win::FoundFile_t file(folder + L"*.img"); file.IsValid(); ++file) {
      std::wstring name = file.Name();
      // Drops the four characters of ".img".
      name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::wstring();
      uint32_t id = 0;
      // The id is the run of leading digits: "00123" gives 123, "12a" gives 12, and a name with no
      // leading digit gives 0.
      for (wchar_t c : name) {
        if (c < L'0' || c > L'9') break;
        id = id * 10 + static_cast<uint32_t>(c - L'0');
      }
      entry.mapIds.insert(id);
    }
  }
  return entry;
}

bool InstalledMaps_t::Contain(const uint32_t& productId, const uint32_t& mapId) const {
  // The placeholder product has no maps, so it is answered before an entry is made for it.
  if (productId == NoMapProduct().ProductId()) return false;
  const Maps_t& maps = Load(productId);
  return maps.allInstalled || maps.mapIds.count(mapId) != 0;
}

InstalledMaps_t& InstalledMaps() {
  static InstalledMaps_t maps;
  return maps;
}

void GetRegions(const Product_t& product, std::vector<uint32_t>& ids) {
  for (const auto& [id, region] : product.Regions()) {
    if (tu::IsLeaf(region) && InstalledMaps().Contain(product.ProductId(), id)) ids.push_back(id);
  }
}

// Works in two passes: the box of the whole line discards distant maps cheaply, then each
// segment's box is tested against the remaining ones. Boxes are compared, not shapes, so a map
// beside a diagonal segment can be included.
void GetIntersectingRegions(const geo::Polyline_t& line, const Product_t& product, std::vector<uint32_t>& ids) {
  // With fewer than two points there is no segment to test.
  BASE_ASSERT(line.size() >= 2);
  const BoundingBox_t all{geo::Box_t(line)};
  std::vector<const Region_t*> candidates;
  for (const auto& [id, region] : product.Regions()) {
    if (tu::IsLeaf(region) && InstalledMaps().Contain(product.ProductId(), id) && all.Overlaps(region->BoundingBox())) {
      candidates.push_back(region);
    }
  }
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const geo::Position_t& a = line[i];
    const geo::Position_t& b = line[i + 1];
    // The corners are given as higher latitude first, while the longitudes stay in the line's
    // direction.
    geo::Box_t segment(geo::Position_t(std::max(a.Lat(), b.Lat()), a.Lon()),
                       geo::Position_t(std::min(a.Lat(), b.Lat()), b.Lon()));
    segment.Minimize();
    const BoundingBox_t box{segment};
    for (const Region_t* region : candidates) {
      if (box.Overlaps(region->BoundingBox())) ids.push_back(region->Id());
    }
  }
  // A map touched by several segments was appended once for each; sorting brings the repeats
  // together so that unique can remove them.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool SupportsNamedTrails(const uint32_t& productId) {
  const ProductDir_t& directory = ProductDir();
  // The family is the upper half of the id: 0x20001 belongs to family 2.
  const auto found = directory.Families().find(static_cast<uint16_t>(productId >> 16));
  return found != directory.Families().end() && found->second.NamedTrailsFile().IsKnown();
}

// With code "enu", "docs/note.txt" is looked for as "docs/lang/enu/note.txt". Only forward slashes
// separate folders here, and the dot is sought after the last one, so a dot in a folder name does
// no harm.
std::wstring FindNoticeFile(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind(L'.');
  const std::wstring base = dot == std::wstring::npos ? file : file.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
  const std::wstring lang = FindLangCode();
  if (lang.empty()) return path;
  const std::wstring candidate = folder + L"lang/" + lang + L"/" + base + extension;
  return win::FileExists(candidate) ? candidate : path;
}

std::wstring FindLangCode() { return win::AppWinLangID(); }

bool NameMatch(const std::wstring& a, const std::wstring& b) {
  const std::vector<std::wstring> first = tu::NameTokens(a);
  const std::vector<std::wstring> second = tu::NameTokens(b);
  // A name without words matches nothing, not even another empty name.
  if (first.empty() || second.empty()) return false;
  return first == second;
}

// Text gathered before an exception is discarded; the caller then gets one of the short replies
// below.
std::wstring GetProductsString() {
  try {
    std::wstring text = L"\nInstalled Map Products:\n\n";
    for (const auto& [id, product] : ProductDir()) {
      if (id == NoMapProduct().ProductId()) continue;
      text += L"Map Name: " + product.Name();
      for (const Copyright_t::CopyrightInfo_t& entry : product.Copyrights().Set()) {
        std::wstring upper = entry.Text();
        for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        if (upper.find(L"TALVEX") != std::wstring::npos) {
          text += L" (Talvex Product)";
          break;
        }
      }
      const uint16_t version = product.Version().Value();
      text += L"\nMap Id: " + std::to_wstring(id);
      text += L"\nMap Version: " + std::to_wstring(version / 100) + L"." + std::to_wstring(version % 100);
      text += L"\nMap Type: ";
      // Asked before the install type, so card products are not tested against the kinds below.
      if (product.IsCardProduct()) {
        text += L"Card";
      } else if (product.InstallType() == eLegacy) {
        text += L"Legacy";
      } else if (product.InstallType() == eBundle) {
        text += L"Bundle";
      } else {
        text += L"Unknown";
      }
      text += L"\nCustom Drawn Map: ";
      text += mpl::CustomDrawTypes(static_cast<uint16_t>(id >> 16)).HasTypeFile() ? L"Yes" : L"No";
      text += L"\nDigital Elevation Model: ";
      text += product.HasDem() ? L"Yes" : L"No";
      text += L"\n\n";
    }
    return text;
  } catch (const NoProductsInstalled_t&) {
    return L"None";
  } catch (const fil::FileNotFound_t&) {
    return L"None specified by application";
  } catch (...) {
    return L"None";
  }
}

}  // namespace tdb
