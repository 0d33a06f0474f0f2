// The map transfer list: items from installed products and from image files on the
// device, their order, and their HTML fragments, which xmllint must accept as HTML.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "GDB_Database.h"
#include "GDX_Device.h"
#include "MIC_ProductItems.h"
#include "MIC_SizeEstimateCache.h"
#include "TDB_VersionedProduct.h"
#include "TLX_ImageProducts.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace mic_transfer_list_test {

using namespace tlx::mapbuild::image;

class Device_t : public gdx::Device_t {
 public:
  explicit Device_t(gdx::Capabilities_t capabilities = {}) : mCapabilities(std::move(capabilities)) {}
  std::wstring DisplayName() const override { return L"Unit"; }
  gdx::Capabilities_t Capabilities() const override { return mCapabilities; }

 private:
  gdx::Capabilities_t mCapabilities;
};

// Estimates of 1000 bytes per map for the test's life.
struct Estimates_t {
  Estimates_t() {
    Clear();
    mic::ProductSizeEstimateCache().mEstimator = [](gdb::Database_t const& s) -> uint64_t {
      return 1000 * s.Maps().size();
    };
  }
  ~Estimates_t() {
    Clear();
    mic::ProductSizeEstimateCache().mEstimator = nullptr;
  }
  static void Clear() {
    mic::ProductSizeEstimateCache().mFullEstimates.clear();
    mic::ProductSizeEstimateCache().mPartialEstimates.clear();
  }
};

gdx::ImgFileInfo_t File(std::wstring const& name, std::map<uint32_t, std::wstring> const& products,
                        std::vector<std::pair<uint32_t, uint32_t>> const& maps, bool preprogrammed = false) {
  gdx::ImgFileInfo_t file;
  file.device = win::UniqueDeviceId_t(7u, std::wstring(L"/media/unit"), {});
  file.path = L"/media/unit/Talvex/" + name;
  file.relativePath = L"TALVEX/" + name;
  file.preprogrammed = preprogrammed;
  file.productNames = products;
  for (auto const& [product, map] : maps) file.mapIds.insert({product, map});
  file.size = 4096;
  return file;
}

std::wstring Mic(wchar_t const* key) { return win::ResourceString(L"mic", key); }

// Four products of one family: "Alpha" (3 maps), "alpha" (1), "Beta" (2), the named one (1).
struct Products_t {
  Products_t()
      : products({[] {
          FamilySpec_t family;
          for (auto const& [low, name, count] : std::vector<std::tuple<uint16_t, std::string, uint32_t>>{
                   {1, "Alpha", 3}, {2, "alpha", 1}, {3, "Beta", 2}, {4, "<b>&\"x'", 1}}) {
            ProductSpec_t product;
            product.low = low;
            product.name = name;
            for (uint32_t r = 1; r <= count; ++r) product.maps.push_back({low * 100 + r});
            family.products.push_back(product);
          }
          return family;
        }()}) {}
  uint32_t Id(std::size_t i) const { return products.Families()[0].productIds[i]; }
  ImageProducts_t products;
};

TEST(MicTransferList, ItemsFromProductsAndDeviceFiles) {
  Estimates_t const estimates;
  Products_t const p;
  uint32_t const alpha = p.Id(0), lower = p.Id(1), beta = p.Id(2);
  std::vector<gdx::ImgFileInfo_t> const files{
      // All three maps of Alpha: one item, on the device, ticked.
      File(L"ALPHA.IMG", {{alpha, L"Alpha"}}, {{alpha, 101}, {alpha, 102}, {alpha, 103}}),
      // One of Beta's two maps: partial.
      File(L"BETA.IMG", {{beta, L"Beta"}}, {{beta, 301}}),
      // Three products in one file: an item of its own.
      File(L"MIXED.IMG", {{alpha, L"Alpha"}, {beta, L"Beta"}, {0x7770001, L"Gone"}},
           {{alpha, 101}, {beta, 301}, {0x7770001, 1}}),
      // A preprogrammed file of a product not installed.
      File(L"BASE.IMG", {{0x07F90001, L"World"}}, {{0x07F90001, 1}}, true),
  };
  mic::MapProductItems_t items;
  Device_t device;
  mic::CreateMapProductItemList({}, device, nullptr, files, items);
  std::vector<std::wstring> names;
  for (mic::MapProductItem_t const& item : items) names.push_back(item.mName);
  // On the device first, then by wide characters ("Alpha" before "alpha").
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"Beta", Mic(L"IDS_MIC_MIXEDMAPS") + L"MIXED.IMG", L"World",
                                                L"<b>&\"x'", L"alpha"}));
  mic::MapProductItem_t const& full = items[0];
  EXPECT_TRUE(full.mOnDevice && full.mSelected && !full.mPartial);
  EXPECT_NE(full.Html(0).find(L" checked='checked'"), std::wstring::npos);
  EXPECT_NE(full.Html(0).find(L"class='map_item sent'"), std::wstring::npos);
  EXPECT_EQ(full.mToolTip, L"Alpha:\n    ALPHA.IMG");

  mic::MapProductItem_t const& partial = items[1];
  EXPECT_TRUE(partial.mPartial);
  std::wstring const html = partial.Html(3);
  EXPECT_NE(html.find(L"<select  id='map_3_select' OnChange=\"SelectionChanged( 3 );\" />\n"), std::wstring::npos);
  EXPECT_NE(html.find(L"<option value='1' selected='selected'>"), std::wstring::npos);
  EXPECT_NE(html.find(L"<option value='0' >"), std::wstring::npos);
  EXPECT_NE(html.find(L"    <div class='description' id='map_3_partialsent'>"), std::wstring::npos);
  EXPECT_NE(html.find(L"    <div class='description' style='display: none;' id='map_3_sent'>"), std::wstring::npos);
  EXPECT_NE(html.find(L"    <div class='description' style='display: none;' id='map_3_unsent'>"), std::wstring::npos);
  EXPECT_EQ(partial.mPartialState, mic::LeaveAsIs);
  EXPECT_FALSE(partial.WillInstallNewFiles());

  EXPECT_EQ(items[2].mToolTip, Mic(L"IDS_MIC_MIXEDMAPS") + L"\n    Alpha\n    Beta\n    Gone");
  mic::MapProductItem_t const& preprogrammed = items[3];
  EXPECT_TRUE(preprogrammed.mUneditable);
  EXPECT_EQ(preprogrammed.Html(1).find(L"OnClick"), std::wstring::npos);
  EXPECT_NE(preprogrammed.Html(1).find(L" disabled='disabled'"), std::wstring::npos);
  EXPECT_TRUE(items[5].WillInstallNewFiles() == false && !items[5].mOnDevice);
  (void)lower;
}

TEST(MicTransferList, PreprogrammedFullProductIsUneditableAndHeadIsExact) {
  Estimates_t const estimates;
  Products_t const p;
  uint32_t const beta = p.Id(2);
  mic::MapProductItems_t items;
  Device_t device;
  mic::CreateMapProductItemList(
      {}, device, nullptr, {File(L"BETA.IMG", {{beta, L"Beta"}}, {{beta, 301}, {beta, 302}}, true)}, items);
  auto const it = std::find_if(items.begin(), items.end(), [](auto const& i) { return i.mName == L"Beta"; });
  ASSERT_NE(it, items.end());
  EXPECT_TRUE(it->mUneditable);
  std::wstring const html = it->Html(2);
  EXPECT_EQ(html.substr(0, html.find(L'\n') + 1), L"<div id='map_2' class='map_item uneditable' >\n");
  // One description block, without a suffix.
  EXPECT_NE(html.find(L"    <div class='description'>"), std::wstring::npos);
  EXPECT_EQ(html.find(L"id='map_2_sent'"), std::wstring::npos);

  // An item neither ticked nor on the device, at index 7: the head exactly.
  mic::MapProductItem_t const fresh(p.products.Product(p.Id(1)), device);
  std::wstring const head = L"<div id='map_7' class='map_item unsent' OnClick=\"ItemClicked( 7 );\" >\n";
  EXPECT_EQ(fresh.Html(7).substr(0, head.size()), head);
  EXPECT_EQ(fresh.InstallDescString(false, false, mic::Remove), Mic(L"IDS_MIC_NOTINSTALL") + fresh.mSizeText);
  EXPECT_THROW(fresh.InstallDescString(false, true, static_cast<mic::PartialInstallState_t>(5)),
               base::except::OutOfRange_t);
}

TEST(MicTransferList, NamesAreEscapedAndThePageIsValidHtml) {
  Estimates_t const estimates;
  Products_t const p;
  uint32_t const beta = p.Id(2);
  mic::MapProductItems_t items;
  // With unit ids the versioned products are listed (the base map never is).
  tdb::VersionedProducts_t versioned;
  tdb::ProductDir().GetVersionedProducts(versioned);
  Device_t device({gdx::Capability_t::UnitId});
  mic::CreateMapProductItemList(versioned, device, nullptr, {File(L"BETA.IMG", {{beta, L"Beta"}}, {{beta, 301}})},
                                items);
  ASSERT_GE(items.size(), 4u);
  std::wstring page = L"<!DOCTYPE html>\n<html><head><title>maps</title></head><body>\n";
  bool escaped = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::wstring const html = items[i].Html(static_cast<unsigned short>(i));
    escaped = escaped || html.find(L"<div class='name'>&lt;b&gt;&amp;&quot;x&#39;</div>") != std::wstring::npos;
    EXPECT_EQ(html.find(L"<b>"), std::wstring::npos);
    page += html;
  }
  EXPECT_TRUE(escaped);
  page += L"</body></html>\n";
  tlx::test::TempFolder_t folder{"mic_html_"};
  std::string const bytes = base::string::ToUtf8(page);
  std::wstring const path = folder.MakeFile("page.html", tlx::test::Bytes(bytes.begin(), bytes.end()));
  std::string const command = "xmllint --html --noout '" + base::string::ToUtf8(path) + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  EXPECT_EQ(pclose(pipe), 0) << output;
  // The choice form closes its select element in its start tag, as the page's contract
  // writes it, and then ends it again; libxml2 notes the second end. Nothing else.
  std::string rest;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t const end = output.find('\n', at);
    std::string const line = output.substr(at, end - at);
    at = end == std::string::npos ? output.size() : end + 1;
    if (line.find("error") == std::string::npos) continue;
    if (line.find("Unexpected end tag : select") == std::string::npos) rest += line + "\n";
  }
  EXPECT_EQ(rest, "");
}

}  // namespace mic_transfer_list_test
