// A device finder: one way of looking for connected devices (mass-storage units with a
// description file, removable volumes, link-protocol units on USB, proxy mirrors, MTP
// units). A search resets the finder, then lets it append what it finds.
#pragma once

#include <memory>
#include <vector>

#include "GLO_SmartPtr.h"

namespace tui {
class MessageBoxIntf_t;
}

namespace gdx {

class SmartDevices_t;

class FinderIntf_t {
 public:
  virtual ~FinderIntf_t();
  // Forgets the previous search (for the volume finders: clears the process-wide drive
  // list, so that the next search reads the mounted volumes again).
  virtual void ResetFindState() = 0;
  // Appends the devices found. May throw glo::CommunicationsError_t.
  virtual void AppendSmartDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) = 0;
};

// A reference-counted owning list of finders, asked in list order.
class Finders_t : public glo::ThreadSafeRefCounter_t, public std::vector<std::unique_ptr<FinderIntf_t>> {};

}  // namespace gdx
