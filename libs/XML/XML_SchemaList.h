// An ordered list of (namespace, schema resource) pairs, unique by namespace, that keeps
// the order in which the caller inserted them: the grammars enter the parser's cache in
// that order.
#pragma once

#include <utility>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include "XML_IStream.h"
#include "XML_String.h"

namespace xml {

struct SchemaEntry_t {
  XercesString_t namespaceUri;
  SchemaResource_t schema;
};

class SchemaList_t
    : public boost::multi_index_container<
          SchemaEntry_t,
          boost::multi_index::indexed_by<
              boost::multi_index::sequenced<>,
              boost::multi_index::ordered_unique<boost::multi_index::member<
                  SchemaEntry_t, XercesString_t, &SchemaEntry_t::namespaceUri>>>> {
 public:
  // Appends the entry; false (and nothing changes) when its namespace is already listed.
  bool Add(const XercesString_t& namespaceUri, const SchemaResource_t& schema) {
    return push_back(SchemaEntry_t{namespaceUri, schema}).second;
  }
};

}  // namespace xml
