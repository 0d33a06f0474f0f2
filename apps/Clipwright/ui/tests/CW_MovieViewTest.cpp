// The movie view under the offscreen platform: the overlay lies over the picture only, the
// gauges and titles are drawn (titles also while the gauges are hidden), the per-frame value
// map with the movie time and the time-zone lookup, colour updates, and that updates only
// mark the overlay for the next paint pass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "AK_PlayerLayer.h"
#include "CG_Image.h"
#include "CW_MovieView.h"
#include "CW_PlaybackFakes.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleDescription.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_ValueData.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_QtWait.h"

namespace cw_movie_view_test {

using namespace cw_playback_fakes;

av::Time_t At(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

// Counts the pixels that are not fully transparent.
int64_t PaintedPixels(const cg::Image_t& image) {
  int64_t n = 0;
  for (int y = 0; y < image.Height(); ++y) {
    const unsigned char* row = image.Data() + static_cast<ptrdiff_t>(y) * image.Stride();
    for (int x = 0; x < image.Width(); ++x) n += row[4 * x + 3] != 0;
  }
  return n;
}

cg::Image_t Frame(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = image.Data() + static_cast<ptrdiff_t>(y) * image.Stride();
    for (int x = 0; x < width; ++x) {
      row[4 * x + 0] = 200, row[4 * x + 1] = 80, row[4 * x + 2] = 40, row[4 * x + 3] = 255;
    }
  }
  return image;
}

void ProcessEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

struct MovieViewTest : ::testing::Test {
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    view.view()->resize(640, 360);
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  static std::shared_ptr<hud::WidgetDock_t> Gauges() {
    std::wstringstream errors;
    return hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
  }
  static std::shared_ptr<hud::WidgetDock_t> Titles() {
    auto dock = std::make_shared<hud::WidgetDock_t>();
    hud::TitlesManager_t titles;
    titles.AddTitleWidget(*dock, std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
                                     L"Col du Galibier", L"sans-serif", 60.0, base::graphics::Color_t(255, 220, 0, 255),
                                     base::graphics::HorizontalAlignment_t::center, {0.0, 100.0, 0.0})));
    return dock;
  }
  // What a paint pass of the overlay shows, at its size.
  cg::Image_t Overlay() {
    cg::Image_t image(std::max(1, view.overlayView()->width()), std::max(1, view.overlayView()->height()));
    view.drawOverlay(image);
    return image;
  }

  FakePlayer_t player;  // outlives the view that shows its picture
  MovieView view;
};

TEST_F(MovieViewTest, OverlayCoversOnlyThePicture) {
  view.setPlayer(&player);
  ASSERT_TRUE(view.hasPlayerLayer());
  EXPECT_FALSE(view.readyForDisplay());
  int readyCalls = 0;
  view.setReadyForDisplayHandler([&readyCalls] { ++readyCalls; });
  // A 4:3 picture in a 16:9 view: pillar-boxed.
  view.playerLayer()->presentFrame(Frame(400, 300), At(0));
  ProcessEvents();
  EXPECT_TRUE(view.readyForDisplay());
  EXPECT_EQ(readyCalls, 1);
  EXPECT_EQ(view.overlayView()->geometry(), QRect(80, 0, 480, 360));
  // A 2.35:1 picture letter-boxed, after a resize too.
  view.playerLayer()->presentFrame(Frame(470, 200), At(0.1));
  view.view()->resize(470, 400);
  ProcessEvents();
  EXPECT_EQ(view.overlayView()->geometry(), QRect(0, 100, 470, 200));
  // The picture itself shows the frame inside, black bars outside.
  const QImage shot = view.view()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(235, 50)), QColor(Qt::black));
  EXPECT_EQ(QColor(shot.pixel(235, 200)).red(), 40);
  // An item change drops the picture.
  view.playerLayer()->clearFrames();
  ProcessEvents();
  EXPECT_FALSE(view.readyForDisplay());
  EXPECT_EQ(readyCalls, 2);
}

// The player renders its frames at the size the picture is shown, also when the picture was
// made and laid out after its view was shown (as when a movie is first opened).
TEST_F(MovieViewTest, PlayerIsAskedForFramesOfTheShownSize) {
  view.view()->show();
  ProcessEvents();
  view.setPlayer(&player);
  ProcessEvents();
  view.playerLayer()->presentFrame(Frame(1920, 1080), At(0));
  ProcessEvents();
  const QSize shown = view.playerLayer()->view()->size();
  EXPECT_EQ(shown, view.view()->size());
  const cg::Size_t preferred = view.playerLayer()->preferredFrameSize();
  EXPECT_EQ(preferred.width, shown.width());
  EXPECT_EQ(preferred.height, shown.height());
}

TEST_F(MovieViewTest, OnlyTheNewestFrameIsShown) {
  view.setPlayer(&player);
  for (int i = 0; i < 5; ++i) view.playerLayer()->presentFrame(Frame(64, 36), At(i / 30.0));
  ProcessEvents();
  EXPECT_EQ(view.playerLayer()->framesShown(), 1);
  EXPECT_EQ(view.playerLayer()->framesReplaced(), 4);
  EXPECT_NEAR(av::GetSeconds(view.playerLayer()->shownTime()), 4 / 30.0, 1e-9);
}

// The picture widget paints black only outside the picture; with the widget first filled
// red, no red may remain and the picture shows the frame it holds, at whole and at
// fractional picture edges.
TEST_F(MovieViewTest, PictureCoversEveryPixelOfTheWidget) {
  view.setPlayer(&player);
  struct Case_t {
    int frameWidth, frameHeight, viewWidth, viewHeight;
  };
  for (const Case_t& c : {Case_t{640, 360, 640, 360}, Case_t{400, 300, 641, 361}, Case_t{470, 200, 333, 401},
                          Case_t{64, 36, 640, 360}}) {
    SCOPED_TRACE(::testing::Message() << c.frameWidth << "x" << c.frameHeight << " in " << c.viewWidth << "x"
                                      << c.viewHeight);
    QWidget* picture = view.playerLayer()->view();
    picture->resize(c.viewWidth, c.viewHeight);
    view.playerLayer()->presentFrame(Frame(c.frameWidth, c.frameHeight), At(0));
    ProcessEvents();
    QImage shot(picture->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::red);
    picture->render(&shot);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) red += QColor(shot.pixel(x, y)) == QColor(Qt::red);
    }
    EXPECT_EQ(red, 0);
    const base::graphics::Rect_t r = view.playerLayer()->videoRect();
    EXPECT_EQ(QColor(shot.pixel(int(r.x + r.width / 2), int(r.y + r.height / 2))), QColor(40, 80, 200));
    if (r.x >= 2) {
      EXPECT_EQ(QColor(shot.pixel(0, shot.height() / 2)), QColor(Qt::black));
    }
    if (r.y >= 2) {
      EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 0)), QColor(Qt::black));
    }
  }
}

// The widget shows the player's frame without copying it and hands the one it showed
// before back to the player once a newer one is shown; drawing into that spent frame leaves
// the shown picture as it is.
TEST_F(MovieViewTest, SpentFramesGoBackToThePlayerWithoutChangingThePicture) {
  view.setPlayer(&player);
  ak::PlayerLayer_t& layer = *view.playerLayer();
  cg::Image_t spent;
  EXPECT_FALSE(layer.takeSpentFrame(spent));
  cg::Image_t first = Frame(64, 36);
  const unsigned char* firstPixels = first.Data();
  layer.presentFrame(std::move(first), At(0));
  ProcessEvents();
  EXPECT_FALSE(layer.takeSpentFrame(spent));  // still shown
  layer.presentFrame(Frame(64, 36), At(1 / 30.0));
  ProcessEvents();
  ASSERT_TRUE(layer.takeSpentFrame(spent));
  EXPECT_EQ(spent.Data(), firstPixels);
  EXPECT_EQ(spent.Width(), 64);
  EXPECT_FALSE(layer.takeSpentFrame(spent));  // handed back once
  for (int y = 0; y < spent.Height(); ++y) std::fill_n(spent.Row(y), spent.Width(), 0xFF00FF00u);
  QWidget* picture = layer.view();
  QImage shot(picture->size(), QImage::Format_ARGB32_Premultiplied);
  picture->render(&shot);
  EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(40, 80, 200));
}

TEST_F(MovieViewTest, GaugesAndTitlesAreDrawnAndTitlesStayWhileGaugesAreHidden) {
  view.view()->resize(320, 180);
  // With no docks nothing is drawn.
  EXPECT_EQ(PaintedPixels(Overlay()), 0);

  auto gauges = Gauges();
  ASSERT_TRUE(gauges);
  ASSERT_FALSE(gauges->Widgets().empty());
  view.setGaugesDock(gauges);
  const int64_t gaugePixels = PaintedPixels(Overlay());
  EXPECT_GT(gaugePixels, 0);

  view.setTitlesDock(Titles());
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(5));
  const int64_t both = PaintedPixels(Overlay());
  EXPECT_GT(both, gaugePixels);

  // Hiding deselects every gauge and keeps only the titles.
  ASSERT_TRUE(gauges->SelectAppend(gauges->Widgets().front().Widget()));
  view.setOverlayHidden(true);
  EXPECT_TRUE(gauges->GetSelected().empty());
  const int64_t titlesOnly = PaintedPixels(Overlay());
  EXPECT_GT(titlesOnly, 0);
  EXPECT_LT(titlesOnly, both);

  // An empty gauges dock removes the gauges at the next redisplay.
  view.setOverlayHidden(false);
  view.setGaugesDock(nullptr);
  EXPECT_EQ(PaintedPixels(Overlay()), titlesOnly);

  // A disabled player draws nothing.
  view.setPlayerDisabled(true);
  EXPECT_EQ(PaintedPixels(Overlay()), 0);
}

// A paint pass shows the picture with the whole overlay composited over it, whatever was
// drawn in the passes before: gauges and titles, then titles alone, then an empty dock.
TEST_F(MovieViewTest, PaintedOverlayIsThePictureUnderTheWholeOverlay) {
  view.setPlayer(&player);
  view.playerLayer()->presentFrame(Frame(640, 360), At(0));
  ProcessEvents();
  const QImage picture = view.view()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const auto expect = [&](const char* what) {
    ProcessEvents();
    const QImage shot = view.view()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cg::Image_t overlay = Overlay();
    QImage expected = picture;
    {
      QPainter painter(&expected);
      painter.drawImage(view.overlayView()->geometry().topLeft(),
                        QImage(overlay.Data(), overlay.Width(), overlay.Height(), overlay.Stride(),
                               QImage::Format_ARGB32_Premultiplied));
    }
    ASSERT_EQ(shot.size(), expected.size()) << what;
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) differing += shot.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << what;
  };
  auto gauges = Gauges();
  ASSERT_TRUE(gauges);
  view.setGaugesDock(gauges);
  view.setTitlesDock(Titles());
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(5));
  expect("gauges and titles");
  EXPECT_GT(PaintedPixels(Overlay()), 0);
  view.setOverlayHidden(true);
  expect("titles alone");
  view.setTitlesDock(std::make_shared<hud::WidgetDock_t>());
  EXPECT_EQ(PaintedPixels(Overlay()), 0);
  expect("nothing");
}

// A paint pass that only shows a new picture composites the kept overlay without drawing
// the docks again, and still shows the whole overlay over the new picture; a marked change
// draws them anew.
TEST_F(MovieViewTest, NewPictureUnderAnUnchangedOverlayDrawsTheDocksOnlyAfterAChange) {
  view.setPlayer(&player);
  view.playerLayer()->presentFrame(Frame(640, 360), At(0));
  view.setGaugesDock(Gauges());
  view.setTitlesDock(Titles());
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(5));
  ProcessEvents();
  view.view()->grab();
  const int draws = view.overlayDraws();
  const int paints = view.overlayPaints();
  ASSERT_GT(draws, 0);

  cg::Image_t green = Frame(640, 360);
  for (int y = 0; y < green.Height(); ++y) std::fill_n(green.Row(y), green.Width(), 0xFF00C000u);
  view.playerLayer()->presentFrame(std::move(green), At(1 / 30.0));
  ProcessEvents();
  const QImage shot = view.view()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_GT(view.overlayPaints(), paints);
  EXPECT_EQ(view.overlayDraws(), draws);
  QImage expected(view.view()->size(), QImage::Format_ARGB32_Premultiplied);
  view.playerLayer()->view()->render(&expected);
  cg::Image_t overlay = Overlay();
  ASSERT_GT(PaintedPixels(overlay), 0);
  {
    QPainter painter(&expected);
    painter.drawImage(view.overlayView()->geometry().topLeft(),
                      QImage(overlay.Data(), overlay.Width(), overlay.Height(), overlay.Stride(),
                             QImage::Format_ARGB32_Premultiplied));
  }
  ASSERT_EQ(shot.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) differing += shot.pixel(x, y) != expected.pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
  // The new picture shows where no gauge lies.
  const QPoint origin = view.overlayView()->geometry().topLeft();
  int greenShown = 0;
  for (int y = 0; y < overlay.Height(); ++y) {
    for (int x = 0; x < overlay.Width(); ++x) {
      if ((overlay.Row(y)[x] >> 24) == 0) greenShown += QColor(shot.pixel(origin.x() + x, origin.y() + y)) == QColor(0, 192, 0);
    }
  }
  EXPECT_GT(greenShown, 0);

  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(6));
  ProcessEvents();
  view.view()->grab();
  EXPECT_GT(view.overlayDraws(), draws);
}

// While the movie plays, a change of the overlay is painted with the next frame, in one pass
// with the picture; when no frame comes it is painted all the same; while paused at once.
TEST_F(MovieViewTest, WhilePlayingAnOverlayChangeIsPaintedWithTheNextFrame) {
  view.view()->show();
  view.setPlayer(&player);
  view.setGaugesDock(Gauges());
  player.setRate(1);
  view.playerLayer()->presentFrame(Frame(640, 360), At(0));
  ProcessEvents();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return view.overlayDraws() > 0; }));

  // A frame, a tick, then the next frame: one paint pass shows the tick's change and the
  // frame (checked when the machine ran the steps within less than the wait).
  view.playerLayer()->presentFrame(Frame(640, 360), At(1 / 60.0));
  ProcessEvents();
  const auto marked = std::chrono::steady_clock::now();
  int draws = view.overlayDraws();
  int paints = view.overlayPaints();
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(1));
  ProcessEvents();
  if (std::chrono::steady_clock::now() - marked < std::chrono::milliseconds(30)) {
    EXPECT_EQ(view.overlayPaints(), paints);  // waits for the frame
  }
  view.playerLayer()->presentFrame(Frame(640, 360), At(1 / 30.0));
  ASSERT_TRUE(tlx::test::WaitFor([&] { return view.overlayDraws() > draws; }));
  ProcessEvents();
  EXPECT_EQ(view.overlayDraws(), draws + 1);
  if (std::chrono::steady_clock::now() - marked < std::chrono::milliseconds(30)) {
    EXPECT_EQ(view.overlayPaints(), paints + 1);
  }

  // The last tick of the movie: no frame follows, the change is painted all the same.
  draws = view.overlayDraws();
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(2));
  EXPECT_TRUE(tlx::test::WaitFor([&] { return view.overlayDraws() > draws; }));

  // Paused: painted in the next pass without waiting.
  player.setRate(0);
  view.playerLayer()->presentFrame(Frame(640, 360), At(2 / 30.0));
  ProcessEvents();
  draws = view.overlayDraws();
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(3));
  ProcessEvents();
  EXPECT_EQ(view.overlayDraws(), draws + 1);
}

TEST_F(MovieViewTest, ValueMapCarriesTheMovieTimeAndTheLocalOffset) {
  struct Case_t {
    std::optional<double> sampleTime;
    std::optional<long> asked;  // the time the time-zone service is asked at
  };
  const Case_t cases[] = {{100.5, 101}, {-2.5, -3}, {100.49, 100}, {std::nullopt, std::nullopt}};
  auto gauges = std::make_shared<hud::WidgetDock_t>();
  auto titles = std::make_shared<hud::WidgetDock_t>();
  view.setGaugesDock(gauges);
  view.setTitlesDock(titles);
  for (const Case_t& c : cases) {
    tlx::test::FakeTimeZone_t timeZone(3600);
    gdb::InterpolatedTrackStats_t stats;
    if (c.sampleTime) stats.Time.Value(*c.sampleTime);
    view.updateWithTrackpointStats(stats, {}, {}, nullptr, false, At(12.25));
    ASSERT_EQ(timeZone.Questions().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(timeZone.Questions()[0].utcTime, *c.asked);
    }
    ASSERT_TRUE(gauges->ValueDataMap().count(hud::ValueDataType_t::movieTime));
    EXPECT_EQ(gauges->ValueDataMap().at(hud::ValueDataType_t::movieTime).value.value(), 12.25);
    EXPECT_EQ(titles->ValueDataMap().at(hud::ValueDataType_t::movieTime).value.value(), 12.25);
  }
}

TEST_F(MovieViewTest, ColourUpdateWithOnlyABackgroundChangesOnlyThatColour) {
  auto gauges = Gauges();
  view.setGaugesDock(gauges);
  const auto accent = gauges->WidgetAccentColor().ARGB();
  const auto accent2 = gauges->WidgetAccent2Color().ARGB();
  const base::graphics::Color_t red(255, 0, 0, 255);
  view.updateWidgetDockAccentColor(std::nullopt, std::nullopt, red);
  EXPECT_EQ(gauges->WidgetBackgroundColor().ARGB(), red.ARGB());
  EXPECT_EQ(gauges->WidgetAccentColor().ARGB(), accent);
  EXPECT_EQ(gauges->WidgetAccent2Color().ARGB(), accent2);
}

TEST_F(MovieViewTest, UpdatesOnlyMarkTheOverlayAndWithoutDocksChangeNothing) {
  view.view()->show();
  ProcessEvents();
  const int paints = view.overlayPaints();
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(1));
  ProcessEvents();
  EXPECT_EQ(view.overlayPaints(), paints);  // no docks: nothing to redraw

  auto gauges = Gauges();
  view.setGaugesDock(gauges);
  ProcessEvents();
  const int afterDock = view.overlayPaints();
  view.updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false, At(2));
  EXPECT_EQ(view.overlayPaints(), afterDock);  // marked only
  ProcessEvents();
  EXPECT_GT(view.overlayPaints(), afterDock);  // drawn in the next paint pass
}

}  // namespace cw_movie_view_test
