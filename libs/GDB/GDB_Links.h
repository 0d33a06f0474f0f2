// The link list of waypoints, routes and tracks: web addresses or paths of linked files.
//
// Stream form by data version: nothing up to 105; from 106 to 108 the first link alone
// (an empty text for none); from 109 on a u32 count and the links.
#pragma once

#include <string>
#include <vector>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Links_t {
 public:
  using List_t = std::vector<std::wstring>;

  Links_t() = default;
  explicit Links_t(List_t const& links) : mLinks(links) {}

  List_t const& Links() const { return mLinks; }
  List_t& Links() { return mLinks; }

  // Replaces the whole list, only when it was read whole.
  void Read(doc::Input_t& in);
  // A count that does not fit 32 bits throws base::except::OutOfRange_t.
  void Write(doc::Output_t& out) const;

  bool operator==(Links_t const& other) const = default;

 private:
  List_t mLinks;
};

}  // namespace gdb
