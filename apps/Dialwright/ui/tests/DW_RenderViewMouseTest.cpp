// Editing in the preview with synthetic mouse events: clicks select the topmost
// component and tell the table only of changes, drags move the selection by the pointer's
// distance in gauge units, templates and empty previews are left alone, the coordinate
// readout, and gauge files dropped from the file manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <memory>
#include <string>

#include "CG_Context.h"
#include "CG_Image.h"
#include "DW_PreviewDrawing.h"
#include "DW_RecordingDelegate.h"
#include "DW_RenderView.h"
#include "DW_UiTestSupport.h"
#include "GRAPHICS_Font.h"
#include "GRAPHICS_Label.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "TLX_PngFixture.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"

namespace dw_render_view_mouse_test {

using base::graphics::Point_t;
using base::graphics::Rect_t;

// A 300 x 200 gauge of two opaque images: bottom (0, 0, 200, 200), top (100, 0, 150, 100).
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 200},
  "components": [
    {"type": "image", "frame": {"x": 0, "y": 0, "width": 200, "height": 200}, "imagePath": "red.png"},
    {"type": "image", "frame": {"x": 100, "y": 0, "width": 150, "height": 100}, "imagePath": "red.png"}
  ]
})";

// Counts the paint events of a widget.
class PaintCounter_t : public QObject {
 public:
  // Sees each paint event before the view does. Returning false passes it on, so counting does not
  // stop the view from drawing.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Gives each test a shown 400 x 300 view, a recording delegate and freshly written gauge and
// template files. Tests call Load first, then turn gauge points into view points with At and
// deliver events with Send or Click. What the view reported is read from the delegate's table and
// calls, and what it redrew from Paints.
class RenderViewMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tlx::test::PngFixture_t png;
    png.width = 4;
    png.height = 4;
    // Four bytes for each of the 4 x 4 pixels, opaque red, so the images have no see-through spots
    // for a click to fall through.
    for (int i = 0; i < 16; ++i) png.samples.insert(png.samples.end(), {255, 0, 0, 255});
    png.Write((mFolder.Path() / "red.png").string());
    mGaugePath = dw_test::WriteFile((mFolder.Path() / "gauge.cwg").string(), cGauge);
    mTemplatePath = dw_test::WriteFile((mFolder.Path() / "template.cwt").string(), dw_test::cTemplateWithGauge);
    mView.resize(400, 300);
    mView.show();
    mView.installEventFilter(&mCounter);
  }
  // No path empties the preview. The move that follows holds no button, so it starts no drag, but
  // it does leave the pointer inside the view.
  void Load(const std::optional<std::string>& path) {
    mView.loadFile(path);
    // The frame the view is drawn into, known to the preview at its first mouse event.
    Send(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton);
  }
  // The view point of a gauge point.
  QPointF At(double gx, double gy) const {
    // Needs a loaded gauge, as the frame and scale come from the view. At scale 0.5 the gauge
    // point (50, 150) lies 25 and 75 pixels from the frame's corner.
    const Rect_t& r = mView.renderFrame();
    return QPointF(r.x + gx * mView.scale(), r.y + gy * mView.scale());
  }
  // The event is handled before sendEvent returns, so a test can check the outcome on its next
  // line. The button is the one that changed and buttons are those still held, which is why a
  // release passes none and a drag passes only the second.
  void Send(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, mView.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&mView, &event);
  }
  void Click(double gx, double gy) {
    Send(QEvent::MouseButtonPress, At(gx, gy), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, At(gx, gy), Qt::LeftButton, Qt::NoButton);
  }
  // Children come in the order of the gauge file: 0 is the bottom image and 1 the top one. The
  // index is not checked against the end.
  std::shared_ptr<hud::Component_t> Part(int index) {
    auto it = mView.getWidget()->Group().Children().begin();
    std::advance(it, index);
    return *it;
  }
  // Pending repaints are delivered first, otherwise an update just asked for would be missed. The
  // count runs on through the test, so callers compare it with an earlier reading.
  int Paints() {
    QApplication::processEvents();
    return mCounter.paints;
  }

  tlx::test::TempFolder_t mFolder;
  // Declared before the view, so the delegate is installed before the view is built and stays
  // until after it is destroyed.
  dw_test::RecordingDelegate_t mDelegate;
  RenderView mView;
  PaintCounter_t mCounter;
  std::string mGaugePath, mTemplatePath;
};

using List_t = std::list<std::shared_ptr<hud::Component_t>>;

TEST_F(RenderViewMouseTest, ClicksSelectTheTopmostAndReportOnlyChanges) {
  Load(mGaugePath);
  ASSERT_FALSE(mView.renderFrame().IsEmptyArea());
  auto& selections = mDelegate.table.selections;
  Click(150, 50);  // both images paint here: the top one wins
  ASSERT_EQ(selections.size(), 1u);
  // The lists hold shared pointers and compare by identity, so the very component of the loaded
  // gauge has to be reported, not an equal one.
  EXPECT_EQ(selections[0], List_t{Part(1)});
  Click(120, 20);  // already the only selection: no report
  EXPECT_EQ(selections.size(), 1u);
  // Left of the top image, which starts at x 100, and below its bottom edge at y 100, so only the
  // bottom image is hit.
  Click(50, 150);  // the other alone
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(selections[1], List_t{Part(0)});
  // The top image ends at x 250 and the bottom one at 200, so nothing lies under x 280.
  Click(280, 180);  // empty gauge space: an empty list
  ASSERT_EQ(selections.size(), 3u);
  EXPECT_TRUE(selections[2].empty());
  EXPECT_TRUE(mView.getWidget()->GetSelected().empty());
}

TEST_F(RenderViewMouseTest, DragsMoveTheSelectionByThePointerDistanceInGaugeUnits) {
  // Half of the 300 x 200 gauge in both directions, which makes the fitted scale exactly 0.5.
  mView.resize(150, 100);
  mView.setScaleToFit(true);
  Load(mGaugePath);
  ASSERT_DOUBLE_EQ(mView.scale(), 0.5);
  // A press without movement moves nothing; neither does a drag that never pressed here.
  Send(QEvent::MouseMove, At(50, 150), Qt::NoButton, Qt::LeftButton);
  Click(50, 150);
  EXPECT_EQ(mDelegate.table.syncs, 0);
  EXPECT_DOUBLE_EQ(Part(0)->Frame().x, 0);

  const QPointF start = At(50, 150);
  Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // Both moves are offsets from the press point, not from each other. The second ends at 100
  // pixels in all, so the expected x is 200 units and not the 320 that adding 60 and 100 would
  // give.
  Send(QEvent::MouseMove, start + QPointF(60, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(mView.cursor().shape(), Qt::ClosedHandCursor);
  Send(QEvent::MouseMove, start + QPointF(100, 10), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, start + QPointF(100, 10), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(mView.cursor().shape(), Qt::ArrowCursor);
  // 100 pixels at scale 0.5 are 200 gauge units: the image now reaches past the frame.
  EXPECT_DOUBLE_EQ(Part(0)->Frame().x, 200);
  EXPECT_DOUBLE_EQ(Part(0)->Frame().y, 20);
  EXPECT_DOUBLE_EQ(Part(0)->Frame().width, 200);
  EXPECT_DOUBLE_EQ(Part(1)->Frame().x, 100);
  // One sync for each of the two moves; neither the press nor the release adds one.
  EXPECT_EQ(mDelegate.table.syncs, 2);
}

TEST_F(RenderViewMouseTest, TemplatesAndAnEmptyPreviewAreLeftAlone) {
  Load(mTemplatePath);
  ASSERT_TRUE(mView.isWidgetDock());
  int before = Paints();
  // A press on a template still repaints the view, though it selects nothing and the drag after it
  // syncs nothing.
  Send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
  EXPECT_GT(Paints(), before);
  Send(QEvent::MouseMove, QPointF(150, 120), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, QPointF(150, 120), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(mDelegate.table.selections.empty());
  EXPECT_EQ(mDelegate.table.syncs, 0);

  Load(std::nullopt);
  // A cursor that is neither the arrow nor the closed hand, so finding the arrow at the end proves
  // the view set it back even with nothing loaded.
  mView.setCursor(Qt::IBeamCursor);
  before = Paints();
  Send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, QPointF(150, 120), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Paints(), before);
  Send(QEvent::MouseButtonRelease, QPointF(150, 120), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(mView.cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(mDelegate.table.selections.empty());
}

TEST_F(RenderViewMouseTest, TheReadoutFollowsThePointerAndGoesWhenItLeaves) {
  Load(mGaugePath);
  // Load's own mouse move has put the pointer inside, so it has to leave before the test can watch
  // it enter.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&mView, &leave);
  EXPECT_FALSE(mView.isMouseInRenderView());
  const int before = Paints();
  Send(QEvent::MouseMove, QPointF(30, 40), Qt::NoButton, Qt::NoButton);
  EXPECT_GT(Paints(), before);
  EXPECT_TRUE(mView.isMouseInRenderView());
  const Point_t gauge = mView.scaledPoint(*mView.localMousePosition(), mView.renderFrame());
  // No division by the scale is expected, as the gauge is shown at actual size here.
  EXPECT_DOUBLE_EQ(gauge.x, 30 - mView.renderFrame().x);
  QApplication::sendEvent(&mView, &leave);
  EXPECT_FALSE(mView.isMouseInRenderView());
}

// In the second case 90.5 - 100 is -9.5 and reads -9, where rounding down would give -10. In the
// third, -0.5 and -0.8 both read 0 without a minus sign. The last divides by the scale: (150 -
// 100) / 0.5 is 100.
TEST(RenderViewReadout, TextIsTruncatedTowardZero) {
  const struct {
    Point_t point;
    Rect_t frame;
    double scale;
    const wchar_t* text;
  } cases[] = {
      {Point_t(112.7, 53.9), Rect_t(100, 50, 300, 200), 1, L"12, 3"},
      {Point_t(90.5, 40), Rect_t(100, 50, 300, 200), 1, L"-9, -10"},
      {Point_t(99.5, 49.2), Rect_t(100, 50, 300, 200), 1, L"0, 0"},
      {Point_t(150, 75), Rect_t(100, 50, 150, 100), 0.5, L"100, 50"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::PointReadoutText(app::ScaledPoint(c.point, c.frame, c.scale)), c.text);
  }
}

TEST(RenderViewReadout, DrawsBlackTextOnAWhiteBoxRightOfThePointer) {
  cg::Image_t image(200, 60);
  {
    // The context and renderer end with this block, before the pixels are read back.
    cg::Context_t context(image);
    graphics::Renderer_t renderer(&context, base::graphics::Size_t(200, 60));
    app::DrawPointReadout(renderer, Point_t(40, 20), Rect_t(0, 0, 100, 100), 1);
  }
  // The same text measured on its own, so the checks below follow the font actually found instead
  // of fixed pixel positions. The text and font must match what the readout draws.
  const graphics::Label_t label(L"40, 20", graphics::Font_t({L"Arial"}, 12), base::graphics::Color_t(0, 0, 0, 255));
  const Rect_t glyphs = label.GlyphBounds();
  const int left = static_cast<int>(50 + glyphs.x - 1);  // inside the 1.5 border
  const int middle = static_cast<int>(20 + glyphs.y + glyphs.height / 2);
  const auto border = cg::UnpackPixel(image.Row(middle)[left]);
  EXPECT_EQ(border.a, 200);
  EXPECT_EQ(border.r, 200);  // white, premultiplied by 200/255
  // Three pixels left of the glyphs is past the 1.5 border, so nothing is painted there. Column 38
  // on the next line is left of the pointer at 40 and has to stay clear too.
  EXPECT_EQ(cg::UnpackPixel(image.Row(middle)[static_cast<int>(50 + glyphs.x - 3)]).a, 0);
  EXPECT_EQ(cg::UnpackPixel(image.Row(middle)[38]).a, 0);
  // The text's dark pixels lie inside the box, none outside it.
  int inside = 0, outside = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const auto p = cg::UnpackPixel(image.Row(y)[x]);
      // Skips faint pixels and the box itself, whose red is 200, leaving only the dark text.
      if (p.a < 128 || p.r > 80) continue;
      // The text is drawn 10 pixels right of the pointer, hence 50 and 20 as its origin, with 2
      // pixels of slack for soft edges.
      const bool in = x >= 50 + glyphs.x - 2 && x <= 50 + glyphs.Right() + 2 && y >= 20 + glyphs.y - 2 &&
                      y <= 20 + glyphs.Bottom() + 2;
      ++(in ? inside : outside);
    }
  }
  EXPECT_GT(inside, 10) << glyphs.x << " " << glyphs.y << " " << glyphs.width << " " << glyphs.height;
  EXPECT_EQ(outside, 0);
}

TEST_F(RenderViewMouseTest, DroppedGaugeFilesOpenThroughTheSaveQuestion) {
  const auto data = [](std::initializer_list<QUrl> urls) {
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(QList<QUrl>(urls));
    return mime;
  };
  // The upper-case ending shows that the match ignores case. The files need not exist, as the
  // recording delegate only notes the path.
  const QUrl gauge = QUrl::fromLocalFile("/tmp/a/First.CWG");
  const QUrl other = QUrl::fromLocalFile("/tmp/a/second.cwt");
  const QUrl picture = QUrl::fromLocalFile("/tmp/a/picture.png");
  std::string first;
  EXPECT_TRUE(RenderView::acceptsDroppedUrls(data({gauge, other}).get(), &first));
  EXPECT_EQ(first, "/tmp/a/First.CWG");
  // A web address in front is passed over and the local gauge file after it accepted, while on the
  // next line a local picture in front refuses the whole drop.
  EXPECT_TRUE(RenderView::acceptsDroppedUrls(data({QUrl("https://example.invalid/x.cwg"), other}).get()));
  EXPECT_FALSE(RenderView::acceptsDroppedUrls(data({picture, gauge}).get()));
  QMimeData text;
  text.setText("/tmp/a/First.cwg");
  // A path given as plain text is not a list of URLs and is refused.
  EXPECT_FALSE(RenderView::acceptsDroppedUrls(&text));

  // Sends the enter event and then the drop, and answers whether each was accepted.
  const auto drop = [this](QMimeData* mime) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&mView, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&mView, &event);
    return std::make_pair(enter.isAccepted(), event.isAccepted());
  };
  auto pngs = data({picture});
  EXPECT_EQ(drop(pngs.get()), std::make_pair(false, false));
  EXPECT_TRUE(mDelegate.calls.empty());
  auto both = data({gauge, other});
  EXPECT_EQ(drop(both.get()), std::make_pair(true, true));
  // The question comes before the opening, and only the first of the two files is opened.
  EXPECT_EQ(mDelegate.calls, (std::vector<std::string>{"promptToSaveChanges", "openFileUrl:/tmp/a/First.CWG"}));
  mDelegate.calls.clear();
  mDelegate.cancelSave = true;
  // The enter is still accepted, as the question is asked only at the drop. Cancelling leaves the
  // drop unaccepted and no file is opened.
  EXPECT_EQ(drop(both.get()), std::make_pair(true, false));
  EXPECT_EQ(mDelegate.calls, std::vector<std::string>{"promptToSaveChanges"});
}

}  // namespace dw_render_view_mouse_test
