// The picture component: the picture resolved against the gauge's folder and its relative
// name written back, a moved base folder, the picture kept inside the gauge's folder
// (".." names, absolute names and links refused), and the tint of its colour style.
#include <gtest/gtest.h>

#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ImageComponent.h"
#include "HUD_TemplateSamples.h"
#include "HUD_TestComponents.h"
#include "TLX_TestFolder.h"

namespace hud_imagecomponent_tests {

namespace fs = std::filesystem;
using base::graphics::Color_t;
using base::graphics::Rect_t;
using hud::test::ParseJson;

class HudImageComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    gauge = folder.Path() / "gauge";
    outside = folder.Path() / "outside";
    fs::create_directories(gauge / "pics");
    fs::create_directories(outside);
    WritePicture(gauge / "pics" / "a.png");
    WritePicture(outside / "secret.png");
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  static void WritePicture(const fs::path& path) {
    const std::vector<uint8_t> png = hud::test::RowPicture();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  static std::wstring Wide(const fs::path& path) { return base::string::FromUtf8(path.string()); }

  // An image component over a 30 x 6 frame with the given picture name.
  static std::unique_ptr<hud::ImageComponent_t> Image(const std::string& name, const std::wstring& base,
                                                      std::wstring& errors, const std::string& extra = "") {
    Json::Value json = ParseJson(R"({"type": "image", "frame": {"x": 0, "y": 0, "width": 30, "height": 6})" +
                                 extra + "}");
    json["imagePath"] = name;
    std::wstringstream stream;
    auto image = std::make_unique<hud::ImageComponent_t>(json, base, stream);
    errors = stream.str();
    return image;
  }

  // The alpha the component paints at the middle of its frame.
  static int DrawnAlpha(const hud::ImageComponent_t& image) {
    auto bitmap = hud::GraphicsFactory().CreateBitmap(30, 6);
    if (auto render = bitmap->RenderLock()) image.Draw(render->Renderer(), image.Frame());
    return bitmap->PixelLock()->ColorAt(15, 3).a;
  }

  tlx::test::TempFolder_t folder;
  fs::path gauge;
  fs::path outside;
};

TEST_F(HudImageComponent, LoadsBesideTheGaugeAndFollowsAMovedFolder) {
  std::wstring errors;
  auto image = Image("pics/a.png", Wide(gauge) + L"/", errors);
  EXPECT_EQ(errors, L"");
  EXPECT_EQ(image->ImagePath(), L"pics/a.png");
  EXPECT_NEAR(DrawnAlpha(*image), 160, 1);
  const auto json = image->JsonRepresentation();
  EXPECT_EQ((*json)["imagePath"], "pics/a.png");
  EXPECT_FALSE(json->isMember("isLogo"));
  EXPECT_FALSE(json->isMember("autoImageType"));

  // A file path and a folder path give the same base folder; the next draw reads there.
  const fs::path moved = folder.Path() / "moved";
  for (const std::wstring& target : {Wide(moved) + L"/gauge.cwg", Wide(moved) + L"/"}) {
    image->BaseImagePath(target);
    EXPECT_EQ(image->BaseFolder(), Wide(moved) + L"/");
  }
  fs::create_directories(moved / "pics");
  tlx::test::PngFixture_t opaque;
  opaque.width = 30;
  opaque.height = 6;
  opaque.samples.assign(30 * 6 * 4, 255);
  const std::vector<uint8_t> png = opaque.Bytes();
  std::ofstream(moved / "pics" / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                   png.size());
  EXPECT_EQ(DrawnAlpha(*image), 255);

  // A new name: the next draw reads the new file, and the JSON names it.
  image->BaseImagePath(Wide(gauge) + L"/");
  EXPECT_NEAR(DrawnAlpha(*image), 160, 1);
  fs::copy_file(moved / "pics" / "a.png", gauge / "opaque.png");
  image->ImagePath(L"opaque.png");
  EXPECT_EQ(DrawnAlpha(*image), 255);
  EXPECT_EQ((*image->JsonRepresentation())["imagePath"], "opaque.png");

  Image("pics/a.png", Wide(gauge) + L"/", errors, R"(, "autoImageType": "Icon")");
  EXPECT_EQ(errors, L"Unknown auto image type: 'Icon'\n");
}

// The value's icon needs no picture file: its JSON reads back the same and without a
// message; a plain picture without a file keeps its (empty) name and its message.
TEST_F(HudImageComponent, AnIconPictureReadsBackWithoutMessages) {
  const Json::Value icon = ParseJson(
      R"({"type": "image", "autoImageType": "icon", "frame": {"x": 0, "y": 0, "width": 30, "height": 6}})");
  std::wstringstream errors;
  const hud::ImageComponent_t image(icon, Wide(gauge) + L"/", errors);
  EXPECT_EQ(errors.str(), L"");
  const Json::Value written = *image.JsonRepresentation();
  EXPECT_EQ(written["autoImageType"], "icon");
  std::wstringstream again;
  const hud::ImageComponent_t reread(written, Wide(gauge) + L"/", again);
  EXPECT_EQ(again.str(), L"");
  EXPECT_TRUE(hud::test::SameJson(*reread.JsonRepresentation(), written));

  const hud::ImageComponent_t plain(ParseJson(R"({"type": "image"})"), Wide(gauge) + L"/", errors);
  const Json::Value plainJson = *plain.JsonRepresentation();
  EXPECT_EQ(plainJson["imagePath"], "");
}

TEST_F(HudImageComponent, PictureNamesNeverLeaveTheGaugesFolder) {
  // Names that climb out or start at the root are refused when read: the component keeps
  // no name and draws nothing, even from a gauge read without a folder of its own.
  const std::string absolute = (outside / "secret.png").string();
  const struct {
    std::string name;
    std::wstring base;
  } refused[] = {{"../outside/secret.png", Wide(gauge) + L"/"},
                 {absolute, L""},
                 {"pics/../../outside/secret.png", Wide(gauge) + L"/"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    std::wstring errors;
    auto image = Image(c.name, c.base, errors);
    EXPECT_NE(errors, L"");
    EXPECT_EQ(image->ImagePath(), L"");
    EXPECT_EQ(DrawnAlpha(*image), 0);
  }

  // Links inside the gauge's folder, to a file or to a folder outside, are not followed.
  fs::create_symlink(outside / "secret.png", gauge / "link.png");
  fs::create_directory_symlink(outside, gauge / "linked");
  for (const std::string name : {"link.png", "linked/secret.png"}) {
    SCOPED_TRACE(name);
    std::wstring errors;
    auto image = Image(name, Wide(gauge) + L"/", errors);
    EXPECT_EQ(image->ImagePath(), base::string::FromUtf8(name));
    EXPECT_FALSE(image->IsPictureInsideFolder());
    EXPECT_EQ(DrawnAlpha(*image), 0);
  }
}

TEST_F(HudImageComponent, TintFollowsOnlyItsOwnStyle) {
  std::wstring errors;
  auto image = Image("pics/a.png", Wide(gauge) + L"/", errors, R"(, "colorStyle": "accent")");
  image->AccentColor(Color_t(255, 0, 0, 255));
  image->BackgroundColor(Color_t(0, 0, 255, 255));
  auto bitmap = hud::GraphicsFactory().CreateBitmap(30, 6);
  if (auto render = bitmap->RenderLock()) image->Draw(render->Renderer(), image->Frame());
  Color_t drawn = bitmap->PixelLock()->ColorAt(15, 3);
  EXPECT_NEAR(drawn.r, 160, 1);
  EXPECT_EQ(drawn.b, 0);

  // An invisible tint still hits on the picture's own pixels.
  image->AccentColor(Color_t(255, 0, 0, 0));
  EXPECT_EQ(DrawnAlpha(*image), 0);
  EXPECT_TRUE(image->HitTest({15, 3}));

  // The style none shows the untinted picture at once; back to accent keeps it untinted
  // until the accent colour comes again.
  image->ColorStyle(hud::Component_t::ColorStyle_t::none);
  image->ColorStyle(hud::Component_t::ColorStyle_t::accent);
  bitmap = hud::GraphicsFactory().CreateBitmap(30, 6);
  if (auto render = bitmap->RenderLock()) image->Draw(render->Renderer(), image->Frame());
  drawn = bitmap->PixelLock()->ColorAt(15, 3);
  EXPECT_NEAR(drawn.r, 40 * 160 / 255, 2);
  EXPECT_NEAR(drawn.a, 160, 1);
}

// An icon image shows the icon of its current value: a copy of the component (a template
// copied for its thumbnail) and a component whose caches were dropped draw that icon too,
// before another value reaches them; without an icon in the value nothing is drawn.
TEST_F(HudImageComponent, CopiesAndUnloadedIconPicturesDrawTheValuesIcon) {
  std::shared_ptr<graphics::BitmapIntf_t> icon = hud::GraphicsFactory().CreateBitmap(2, 2);
  if (auto pixels = icon->PixelLock()) {
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < 2; ++y) pixels->SetColorAt(x, y, Color_t(255, 255, 255, 255));
    }
  }
  hud::ImageComponent_t image(Rect_t(0, 0, 30, 6), hud::ImageComponent_t::AutoImageType_t::icon);
  image.ValueDataType(hud::ValueDataType_t::speed);
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::speed].Value(12);
  values[hud::ValueDataType_t::speed].Icon(icon);
  image.ValueDataMap(values);
  EXPECT_EQ(DrawnAlpha(image), 255);

  const std::unique_ptr<hud::Component_t> copy = image.CloneComponent();
  EXPECT_EQ(DrawnAlpha(static_cast<const hud::ImageComponent_t&>(*copy)), 255);
  EXPECT_TRUE(copy->HitTest({15, 3}));

  image.UnloadDrawCaches();
  EXPECT_EQ(DrawnAlpha(image), 255);

  values[hud::ValueDataType_t::speed].Icon(nullptr);
  image.ValueDataMap(values);
  image.UnloadDrawCaches();
  EXPECT_EQ(DrawnAlpha(image), 0);
}

}  // namespace hud_imagecomponent_tests
