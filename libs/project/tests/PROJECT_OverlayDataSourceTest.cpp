// The overlay-only frames of a project with a log, through the project's data source: each
// frame holds what the gauges dock draws from the project's own value map at that time, and
// nothing where the clip hides its overlays (the project has no titles).
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "GDB_Track.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_OverlayFakes.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectOverlayDataSource.h"
#include "PROJECT_TelemetryTestSupport.h"

namespace project_overlay_data_source_test {

using project_telemetry_support::Log;

// Exports a project's gauges as picture files and compares each with the same gauges drawn
// directly. The project supplies the dock, the graph factory and the value map, the data source
// passes them to the overlay sequence, and the sequence writes numbered frames into a folder that
// the test reads back. A second export with the clip's overlays switched off must write as many
// frames, all blank.
TEST(ProjectOverlayDataSource, FramesHoldTheGaugesOfTheProjectsValues) {
  // The factory is set up before anything that draws and destroyed last. The inner block ends the
  // lives of the project, its docks and the source before that.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    project_telemetry_support::TelemetryProjects_t projects("project_overlay_");
    auto project = projects.Project({projects.Record(4, *Log(1600000000, 30), 0, "ride")});
    std::wstringstream errors;
    project->setWidgetDock(hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors), std::nullopt);
    // With an empty dock the exported and the direct pictures would both be blank, and comparing
    // them would show nothing.
    ASSERT_TRUE(project->widgetDock() && !project->widgetDock()->Widgets().empty());

    ProjectOverlayDataSource_t source(project);
    const auto clip = project->clips()[0];
    EXPECT_EQ(source.GetGraphFactoryAtTime(1.0), project->graphFactoryForClip(clip));
    EXPECT_TRUE(source.ShowGaugesAtTime(1.0));
    EXPECT_FALSE(source.ShowGaugesAtTime(9.0));  // no clip plays there
    const av::Time_t t = av::Time_t::MakeWithSeconds(1.5, 1000000000);
    EXPECT_EQ(source.GetValueDataMapAtTime(1.5).size(), project->getValueDataMapAtTime(&t)->size());

    hud::test::OverlaySettings_t settings;
    settings.resolution = base::graphics::Size_t(320, 180);
    // Two frames a second over 2.0 s make four frames, at 0, 0.5, 1.0 and 1.5 s.
    settings.frameRate = 2;
    settings.duration = 2.0;
    std::atomic<bool> cancel{false};
    settings.directory = project_test::Wide(projects.Folder().string() + "/shown");
    {
      hud::OverlaySequence_t sequence(settings, source);
      sequence.DrawingThreads(1);
      sequence.Export(graphics::Factory_t(), cancel, [](double) {});
    }
    ASSERT_EQ(hud::test::WrittenFrames(settings.directory), hud::test::FrameNames(4));
    for (uint64_t n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      // Frames are numbered from 1 but time starts at 0, so frame 4 lies at (4 - 1) / 2 = 1.5 s.
      const double seconds = static_cast<double>(n - 1) / settings.frameRate;
      const cg::Image_t frame = hud::test::ReadFrame(settings.directory, n);
      // Each frame gets its own copy of the dock, so values set for one time do not carry over to
      // the next.
      auto dock = project->copyGaugesDock();
      ASSERT_TRUE(dock);
      dock->GraphData(project->graphFactoryForClip(clip), measurement::Units());
      const av::Time_t at = av::Time_t::MakeWithSeconds(seconds, 1000000000);
      dock->ValueDataMap(*project->getValueDataMapAtTime(&at));
      const cg::Image_t direct = hud::test::DrawDocks(dock.get(), nullptr, settings.resolution);
      // One step per channel is allowed for rounding on the way through the file.
      EXPECT_LE(hud::test::LargestDifference(frame, direct), 1);
      // Two blank pictures would also pass the comparison above.
      EXPECT_GT(hud::test::Painted(frame), 0);
    }

    // The clip hides its overlays: the frames hold the titles only, and there are none.
    clip->setShowAllOverlays(false);
    // A folder of its own keeps the frames of the first export out of the count.
    settings.directory = project_test::Wide(projects.Folder().string() + "/hidden");
    {
      hud::OverlaySequence_t sequence(settings, source);
      sequence.DrawingThreads(1);
      sequence.Export(graphics::Factory_t(), cancel, [](double) {});
    }
    ASSERT_EQ(hud::test::WrittenFrames(settings.directory), hud::test::FrameNames(4));
    for (uint64_t n = 1; n <= 4; ++n) EXPECT_EQ(hud::test::Painted(hud::test::ReadFrame(settings.directory, n)), 0);
  }
  hud::DestroyGraphicsFactory();
}

}  // namespace project_overlay_data_source_test
