// A unit's product data (packet 255): product id, software version (times 100) and its
// description texts, the first of which names the product.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IOL_Packet.h"

namespace ioa {

class ProductData_t : public iol::Packet_t {
 public:
  ProductData_t() : iol::Packet_t(255) {}
  ProductData_t(uint16_t productId, int16_t softwareVersion, std::vector<std::wstring> descriptions)
      : iol::Packet_t(255), mProductId(productId), mSoftwareVersion(softwareVersion), mDescriptions(std::move(descriptions)) {}

  // A frame too short for the id and version throws iol::BadFrame_t; complete texts are kept.
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;

  uint16_t ProductId() const { return mProductId; }
  int16_t SoftwareVersion() const { return mSoftwareVersion; }
  const std::vector<std::wstring>& Descriptions() const { return mDescriptions; }
  // The first description cut before " Software" (else " software"); empty without texts.
  std::wstring DisplayName() const;

 private:
  uint16_t mProductId = 0;
  int16_t mSoftwareVersion = 0;
  std::vector<std::wstring> mDescriptions;
};

// Reads NUL-terminated UTF-8 texts to the end of the stream; a last text without its NUL is
// left out.
std::vector<std::wstring> ReadTexts(iol::FrameStream_t& stream);

}  // namespace ioa
