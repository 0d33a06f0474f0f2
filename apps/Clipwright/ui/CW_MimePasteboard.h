// A drag's data as the catalogue's pasteboard: a property list is stored under its type
// name as an XML property list, which the drop side reads back.
#pragma once

#include <optional>
#include <string>

#include "CW_OverlayPanelLinks.h"

class QMimeData;

namespace cw {

class MimePasteboard_t : public PasteboardIntf_t {
 public:
  // Writes into the data, which must outlive the pasteboard.
  explicit MimePasteboard_t(QMimeData& data) : mData(data) {}
  void clearContents() override;
  void setPropertyList(const std::string& type, const fnd::PlistValue_t& value) override;

  // The property list stored under the type, when there is one and it reads as one.
  static std::optional<fnd::PlistValue_t> propertyList(const QMimeData& data, const std::string& type);

 private:
  QMimeData& mData;
};

}  // namespace cw
