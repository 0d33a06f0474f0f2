// The kinds of log sources and their pictures.
#include <gtest/gtest.h>

#include <string>

#include "BASE_String.h"
#include "FND_Bundle.h"
#include "KAV_SourceType.h"

namespace {

TEST(KavSourceType, KindOfADeviceFromItsDescription) {
  const struct {
    const wchar_t* description;
    kav::SourceType_t type;
  } cases[] = {
      {L"Marlow 450t", kav::kSourceTypeMarlow400Calvessa},  // "Marlow 4" before "Marlow"
      {L"Marlow 350", kav::kSourceTypeMarlowBrannock},
      {L"KAVO 24 Cam", kav::kSourceTypeDevice24},  // "24" comes before "KAVO"
      {L"kestrin 520", kav::kSourceTypeKestrin},
      {L"K\u00e9strin", kav::kSourceTypeKestrin},  // accent ignored
      {L"Corvan X", kav::kSourceTypeKestrin},
      {L"Calvessa", kav::kSourceTypeMarlow400Calvessa},
      {L"KAVO Veltra", kav::kSourceTypeKavoCamera},
      {L"kavo brisko", kav::kSourceTypeKavoCamera},
      {L"Torvel 36", kav::kSourceTypeDevice36},
      {L"IVESK plus", kav::kSourceTypeIVesk},
      {L"Brannock", kav::kSourceTypeMarlowBrannock},
      {L"Quill", kav::kSourceTypeQuill},
      {L"Wendal", kav::kSourceTypeWendal},
      {L"Unknown unit", kav::kSourceTypeOtherDevice},
      {L"", kav::kSourceTypeOtherDevice},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kav::SourceTypeForDeviceDescription(c.description), c.type)
        << base::string::StringWithWString(c.description);
  }
}

TEST(KavSourceType, ImageNames) {
  EXPECT_EQ(kav::ImageNameForSourceType(kav::kSourceTypeClipLibrary, false), L"AddGPS_ClipLibrary_grey");
  EXPECT_EQ(kav::ImageNameForSourceType(kav::kSourceTypeMarlow400Calvessa, true), L"AddGPS_Marlow400Calvessa_blue");
  EXPECT_EQ(kav::ImageNameForSourceType(kav::kSourceTypeRemovableMedia, false), L"AddGPS_SDCard_grey");
  // Kinds without a picture of their own: the camera, the placeholder, manual files, any
  // other device and a value nobody named.
  for (int32_t type : {10, 12, 13, 14, 99, -1}) {
    EXPECT_EQ(kav::ImageNameForSourceType(static_cast<kav::SourceType_t>(type), true), L"AddGPS_24_blue") << type;
    EXPECT_EQ(kav::ImageNameForSourceType(static_cast<kav::SourceType_t>(type), false), L"AddGPS_24_grey") << type;
  }
}

// Every picture a kind names is among the program's images, in both looks.
TEST(KavSourceType, EveryNamedPictureExists) {
  for (int32_t type = 0; type <= 14; ++type) {
    for (bool selected : {false, true}) {
      const std::string name =
          base::string::StringWithWString(kav::ImageNameForSourceType(static_cast<kav::SourceType_t>(type), selected));
      EXPECT_TRUE(fnd::Bundle_t::Main().PathForResource(name, "png", "Images").has_value()) << name;
    }
  }
}

}  // namespace
