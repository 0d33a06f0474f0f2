// Top-level and extension elements ("wildcards"): made by factories looked up by
// namespace and local name. An element that no registered factory types becomes an
// UnknownWildcard_t, which reads without error and writes nothing.
#pragma once

#include "GLO_SmartPtr.h"
#include "XML_String.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomElement_t;
class IStream_t;
class OStream_t;

class Wildcard_t : public glo::RefCounter_t {
 public:
  // Namespace and prefix taken from the node; schema location unset.
  explicit Wildcard_t(const xercesc::DOMNode* node);
  // From values; the bool is accepted and not consulted.
  Wildcard_t(const OptXercesString_t& namespaceUri, const OptXercesString_t& schemaLocation,
             const OptXercesString_t& prefix, bool unused = false);
  ~Wildcard_t() override;

  // The element name.
  virtual XercesString_t LocalName() const = 0;
  // Writes a whole document whose root is this element, announcing the namespaces and
  // schema locations of it and of every extension element written into it.
  virtual void Write(OStream_t& stream) const;
  // Writes this element, in its own namespace, as a child of the parent.
  virtual void AttachNodeTree(DomElement_t& parent) const;
  virtual void AttachChildNodes(DomElement_t& element) const = 0;

  const OptXercesString_t& Namespace() const { return mNamespace; }
  const OptXercesString_t& SchemaLocation() const { return mSchemaLocation; }
  const OptXercesString_t& Prefix() const { return mPrefix; }

 private:
  OptXercesString_t mNamespace;
  OptXercesString_t mSchemaLocation;
  OptXercesString_t mPrefix;
};

// The placeholder for an element of an unregistered namespace or name: holds only the
// namespace and prefix, and writes nothing.
class UnknownWildcard_t : public Wildcard_t {
 public:
  explicit UnknownWildcard_t(const xercesc::DOMNode* node);
  XercesString_t LocalName() const override;
  void Write(OStream_t& stream) const override;
  void AttachNodeTree(DomElement_t& parent) const override;
  void AttachChildNodes(DomElement_t& element) const override;
};

}  // namespace xml
