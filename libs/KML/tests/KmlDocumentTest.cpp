// Reading KML documents into ground overlays, and writing ground overlays as KML.
#include <gtest/gtest.h>

#include <fstream>

#include "GDB_KmlGroundOverlay.h"
#include "KML_Document.h"
#include "KML_Exception.h"
#include "KML_Kmz.h"
#include "KML_Reader.h"
#include "KmlTestSupport.h"
#include "WIN_FileCopy.h"

namespace kml_documenttest {

using namespace kmltest;
using gdb::KmlGroundOverlay_t;

class KmlDocument : public KmlTest_t {
 protected:
  // The overlays of a file and the images they use.
  std::vector<KmlGroundOverlay_t> Read(const fs::path& file, std::set<std::wstring>* images = nullptr,
                                       std::wstring* name = nullptr) {
    glo::AutoPtr<kml::DocumentIntf_t> document = kml::ReadDocument(W(file), W(file.parent_path()) + L"/");
    EXPECT_NE(document.get(), nullptr) << file;
    std::vector<KmlGroundOverlay_t> overlays;
    if (document.get() == nullptr) return overlays;
    std::set<std::wstring> used;
    document->BuildKmlGroundOverlay(overlays, used, W(file), L"KmlOverlays/" + W(file.stem()));
    if (images) *images = used;
    if (name) *name = document->Name();
    EXPECT_TRUE(document->Warnings().empty());
    return overlays;
  }
};

TEST_F(KmlDocument, EveryVersionReadsIntoTheSameOverlayFields) {
  for (const char* version : {"v2.0", "v2.1", "v2.2"}) {
    SCOPED_TRACE(version);
    const fs::path file = Fixtures() / version / "full.kml";
    std::set<std::wstring> images;
    const std::vector<KmlGroundOverlay_t> overlays = Read(file, &images);
    ASSERT_EQ(overlays.size(), 1u);
    const KmlGroundOverlay_t& o = overlays[0];
    EXPECT_EQ(o.Name().Value(), L"Full & Overlay");
    EXPECT_FALSE(o.Visibility());
    EXPECT_TRUE(o.Open().Value());
    EXPECT_EQ(o.Address().Value(), L"1 Main St");
    EXPECT_EQ(o.PhoneNumber().Value(), L"+41 1");
    EXPECT_EQ(o.Snippet().Value(), L"Short");
    EXPECT_EQ(o.Description().Value(), L"<b>Long</b> text");
    EXPECT_EQ(o.StyleURL().Value(), L"#style1");
    EXPECT_EQ(o.DrawOrder().Value(), 7);
    ASSERT_TRUE(o.Icon().IsKnown());
    const KmlGroundOverlay_t::Icon_t& icon = o.Icon().Value();
    EXPECT_EQ(icon.Href().Value(), L"files/map.png");
    EXPECT_EQ(icon.RefreshMode().Value(), KmlGroundOverlay_t::Icon_t::onInterval);
    EXPECT_FLOAT_EQ(icon.ViewRefreshTime().Value(), 4.0f);
    EXPECT_FLOAT_EQ(icon.ViewBoundScale().Value(), 0.75f);
    EXPECT_EQ(icon.ViewFormat().Value(), L"BBOX=[bboxWest]");
    EXPECT_EQ(icon.HttpQuery().Value(), L"client=x");
    EXPECT_DOUBLE_EQ(o.Altitude().Value(), 12.5);
    EXPECT_EQ(o.AltitudeMode().Value(), KmlGroundOverlay_t::relativeToGround);
    ASSERT_TRUE(o.LatLonBox().IsKnown());
    const KmlGroundOverlay_t::DegreesBox_t& box = o.LatLonBox().Value();
    EXPECT_DOUBLE_EQ(box.North().Value(), 47.5);
    EXPECT_DOUBLE_EQ(box.South().Value(), 47.0);
    EXPECT_DOUBLE_EQ(box.East().Value(), 8.5);
    EXPECT_DOUBLE_EQ(box.West().Value(), 8.0);
    EXPECT_DOUBLE_EQ(box.Rotation().Value(), 10.0);
    // The corners are computed: the rotated box reaches beyond its edges.
    EXPECT_FALSE(box.BoundingBox().IsEmpty());
    EXPECT_DOUBLE_EQ(o.Rotation(), 10.0);
    // The image beside the file joins the set; the overlay keeps no image path of its own.
    EXPECT_EQ(images, (std::set<std::wstring>{W(file.parent_path() / "files" / "map.png")}));
    EXPECT_TRUE(o.StoredImagePath().empty());
    EXPECT_EQ(o.ImagePath(), W(file.parent_path() / "files" / "map.png"));
    EXPECT_EQ(o.FilePath(), W(file));
  }
}

}  // namespace kml_documenttest
