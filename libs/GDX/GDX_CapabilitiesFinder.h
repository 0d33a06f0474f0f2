// Capability finders: each turns a link-protocol unit's capability list into the device
// capabilities the rest of the system asks for.
#pragma once

#include <memory>
#include <vector>

#include "GDX_Device.h"
#include "GLO_NonCopyable.h"

namespace ioa {
class Protocols_t;
}

namespace gdx {

class CapabilitiesFinderIntf_t {
 public:
  virtual ~CapabilitiesFinderIntf_t();
  virtual void AddCapabilities(Capabilities_t& capabilities, const ioa::Protocols_t& protocols) const = 0;
};

class CapabilitiesFinder_t : public CapabilitiesFinderIntf_t {
 public:
  void AddCapabilities(Capabilities_t& capabilities, const ioa::Protocols_t& protocols) const override;
};

// An owning list of finders, asked in list order.
class CapabilitiesFinderList_t : public std::vector<std::unique_ptr<CapabilitiesFinderIntf_t>>,
                                 public glo::NonCopyable_t {};

// The process-wide list; one plain finder is added whenever it is found empty.
CapabilitiesFinderList_t& GetAllCapabilitiesFinders();
// Empties the set, then lets each finder add to it.
void FindCapabilities(const CapabilitiesFinderList_t& finders, const ioa::Protocols_t& protocols,
                      Capabilities_t& capabilities);

}  // namespace gdx
