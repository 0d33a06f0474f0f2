// One imagery provider layer of a raster-tile (JNX) overlay: the three texts the JNX
// file's supplemental information gives the layer, in its order, and the layer's id.
//
// Stream form: the three texts, each as a String_t, then the id as a u32.
#pragma once

#include <cstdint>
#include <string>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class JnxProviderLayer_t {
 public:
  JnxProviderLayer_t() = default;
  JnxProviderLayer_t(std::wstring const& text1, std::wstring const& text2, std::wstring const& text3, uint32_t id)
      : mText1(text1), mText2(text2), mText3(text3), mId(id) {}

  std::wstring const& Text1() const { return mText1; }
  std::wstring const& Text2() const { return mText2; }
  std::wstring const& Text3() const { return mText3; }
  uint32_t Id() const { return mId; }

  bool operator==(JnxProviderLayer_t const&) const = default;

  // The layer changes only when the stream is still good after the id.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  std::wstring mText1;
  std::wstring mText2;
  std::wstring mText3;
  uint32_t mId = 0;
};

}  // namespace gdb
