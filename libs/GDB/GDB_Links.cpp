/*
 * Stores a list of links in the form the data version calls for: one link for 106 to 108, a
 * counted list from 109, nothing before. Read and Write select by the same two ranges and must
 * change together.
 */
#include "GDB_Links.h"

#include <cstdint>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_links {
constexpr Versions_t kFirstLinkOnly = Between(106, 108);
constexpr Versions_t kLinkList = Since(109);
}  // namespace gdb_links

void Links_t::Read(doc::Input_t& in) {
  using namespace gdb_links;
  List_t links;
  if (Stores(in, kFirstLinkOnly)) {
    String_t link;
    link.Read(in);
    // An empty text means no link, matching what Write stores for an empty list.
    if (!link.Str().empty()) links.push_back(link.Str());
  } else if (Stores(in, kLinkList)) {
    uint32_t count = 0;
    in.Stream() >> count;
    // Each link takes at least its NUL: stop at the first failed read rather than
    // trusting the count with memory.
    for (uint32_t i = 0; i < count && in.Stream().good(); ++i) {
      String_t link;
      link.Read(in);
      if (in.Stream().good()) links.push_back(link.Str());
    }
  }
  CommitIfGood(in, mLinks, std::move(links));
}

void Links_t::Write(doc::Output_t& out) const {
  using namespace gdb_links;
  if (Stores(out, kFirstLinkOnly)) {
    // This form keeps the first link alone: a list of three reads back as one.
    String_t::Write(out, mLinks.empty() ? std::wstring() : mLinks.front());
  } else if (Stores(out, kLinkList)) {
    if (mLinks.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many links.");
    out.Stream() << static_cast<uint32_t>(mLinks.size());
    for (std::wstring const& link : mLinks) String_t::Write(out, link);
  }
}

}  // namespace gdb
