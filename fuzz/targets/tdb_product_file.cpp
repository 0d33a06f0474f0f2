// Bytes as a map product file (the "TDB" records of an installed product), read into a
// product with its region tree (first byte: bit 0 allows map installation, so leaf regions
// keep their file lists). A file is refused with the product library's errors, never a
// crash; a read product's region tree agrees with its counts and box, its listing is
// written, and its card form reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "BIN_StringStream.h"
#include "TDB_Exception.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  tdb::ProductDir_t::AllowMapInstallation((data[0] & 1) != 0);
  bin::stringstream file(std::vector<unsigned char>(data + 1, data + size));
  tdb::Product_t product(L"Fuzz", L"/fuzz/", L"/fuzz/base/", L"", {}, {}, {}, false, tdb::eDataFormatDefault,
                         tdb::eBundle, {}, false);
  try {
    product.Read(file);
  } catch (const tdb::BadProductInstallation_t&) {
    return 0;
  } catch (const tdb::Product_t::UnsupportedFormatVersion_t&) {
    return 0;
  } catch (const base::except::OutOfRange_t&) {
    return 0;  // a corner beyond a pole
  } catch (const glo::Exception_t&) {
    return 0;  // a legacy header whose file date decides nothing
  }
  const tdb::RegionDir_t& regions = product.Regions();
  tlx::fuzz::Check(regions.ProductId() == product.ProductId(), "the tree belongs to the product");
  tlx::fuzz::Check(product.RegionBounds().IsEmpty() == (regions.LeafRegionCount() == 0),
                   "region bounds exist exactly when there are maps");
  tlx::fuzz::Check(!product.Copyrights().Empty(), "a product always has a copyright");
  uint64_t leaves = 0;
  for (const auto& [id, region] : regions) {
    tlx::fuzz::Check(region->Id() == id, "regions are kept under their ids");
    if (const auto* leaf = dynamic_cast<const tdb::LeafRegion_t*>(region)) {
      leaves += leaf->Size();
      tlx::fuzz::Check(leaf->SizeOfNodFiles() <= 2 * leaf->Size() + 0xFFFFFFFFull, "sizes add up");
      if (!tdb::ProductDir_t::AllowMapInstallation()) tlx::fuzz::Check(leaf->Files().empty(), "no file lists");
    }
  }
  tlx::fuzz::Check(regions.Size() <= leaves, "the tree's size counts each map at most once");
  std::wostringstream listing;
  regions.Write(listing);
  if (!product.ExtentsBox().IsEmpty() && !product.RegionBounds().IsEmpty()) {
    bin::stringstream card;
    product.WriteCardProduct(card);
    tdb::Product_t read(0);
    bin::stringstream in(card.Buffer());
    read.ReadCardProduct(in, L"/default/");
    bin::stringstream again;
    read.WriteCardProduct(again);
    tlx::fuzz::Check(again.Buffer() == card.Buffer(), "the card form reads back to the same bytes");
  }
  return 0;
}
