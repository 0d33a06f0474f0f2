// Shows one family of the kit's custom-drawn controls on a real X server (run under
// xvfb-run), takes a screenshot of the screen once they are drawn and keeps it as a PNG for
// a person to look at. Usage: gui_screenshot <popup|scrubber|dark-controls|table-rows|custom-controls> <output.png>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Geometry.h"
#include "GUI_CircularProgressIndicator.h"
#include "GUI_CustomButton.h"
#include "GUI_CustomDrawnControls.h"
#include "GUI_GradientView.h"
#include "GUI_PopUpWindowController.h"
#include "GUI_PopUpView.h"
#include "GUI_Scrubber.h"
#include "GUI_SegmentedControl.h"
#include "GUI_TableRowView.h"
#include "TLX_ProgramArguments.h"

namespace gui_screenshot {

using ak::MakeRect;
using Color = base::graphics::Color_t;

// A window painted by a function, for the row drawings.
class PaintedWidget : public QWidget {
 public:
  explicit PaintedWidget(std::function<void(QPainter&)> paint) : mPaint(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    mPaint(painter);
  }

 private:
  std::function<void(QPainter&)> mPaint;
};

struct Scene {
  std::unique_ptr<QWidget> window;
  std::vector<std::shared_ptr<void>> keep;
};

Scene MakeWindow(const char* title) {
  Scene scene;
  scene.window = std::make_unique<QWidget>(nullptr, Qt::Window);
  scene.window->setWindowTitle(title);
  scene.window->setStyleSheet("background-color: rgb(58, 58, 58);");
  ak::SetFrame(scene.window.get(), MakeRect(40, 120, 520, 360));
  return scene;
}

Scene PopUp() {
  Scene scene = MakeWindow("Bubble windows");
  auto* note = new QLabel("Trim start: 00:01:12.4\nTrim end: 00:04:55.0");
  note->setStyleSheet("background: transparent; color: black; padding: 6px;");
  note->resize(200, 50);
  const ak::Rect_t parent = ak::Frame(scene.window.get());
  auto controller = std::make_shared<GUIPopUpWindowController>(
      note, MakeRect(parent.origin.x + 150, parent.origin.y + 160, 220, 70),
      ak::Point_t{parent.origin.x + 260, parent.origin.y + 120}, scene.window.get(), false);
  controller->setBackgroundColor(Color(250, 240, 200, 255));
  controller->updatePopUp();
  controller->popUpView()->setShouldStroke(true);
  controller->popUpView()->setStrokeColor(Color(120, 100, 40, 255));
  scene.keep.push_back(controller);
  QTimer::singleShot(200, [controller] { controller->showWindowWithoutAnimation(); });
  // A bubble drawn into the window itself too, with its tail on the left.
  auto bubble = std::make_shared<GUIPopUpView>(scene.window.get());
  ak::SetFrame(bubble->view(), MakeRect(20, 20, 200, 100));
  bubble->setBubbleRect(MakeRect(30, 10, 160, 80));
  bubble->setCalloutPoint({5, 50});
  bubble->setBackgroundColor(Color(230, 230, 230, 255));
  bubble->setShouldStroke(true);
  bubble->setStrokeColor(Color(20, 20, 20, 255));
  scene.keep.push_back(bubble);
  return scene;
}

Scene Scrubbers() {
  Scene scene = MakeWindow("Scrubbers");
  const double lengths[] = {50, 40, 80};
  const double values[] = {30, 0, 40};
  for (int i = 0; i < 3; ++i) {
    auto scrubber = std::make_shared<GUIScrubber>(scene.window.get());
    ak::SetFrame(scrubber->view(), MakeRect(20, 300 - i * 50, 480, 21));
    scrubber->setMaxValue(100);
    scrubber->setDoubleValue(values[i]);
    scrubber->drawVideoGradient(lengths[i]);
    scene.keep.push_back(scrubber);
  }
  const float fractions[] = {0.0f, 0.25f, 0.5f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    auto indicator = std::make_shared<GUICircularProgressIndicator>(MakeRect(40 + i * 90, 40, 60, 60),
                                                                    scene.window.get());
    indicator->setPercentage(fractions[i]);
    scene.keep.push_back(indicator);
  }
  return scene;
}

Scene DarkControls() {
  Scene scene = MakeWindow("Dark controls");
  struct Spec {
    std::unique_ptr<GUICustomButtonCell> cell;
    const wchar_t* title;
    bool enabled;
  };
  std::vector<Spec> specs;
  specs.push_back({std::make_unique<GUIDarkButtonCell>(), L"Export", true});
  specs.push_back({std::make_unique<GUIDarkBackButtonCell>(), L"Back", true});
  specs.push_back({std::make_unique<GUIDarkButtonCell>(), L"Disabled", false});
  for (size_t i = 0; i < specs.size(); ++i) {
    auto button = std::make_shared<GUICustomButton>(std::move(specs[i].cell), specs[i].title, scene.window.get());
    ak::SetFrame(button->view(), MakeRect(20 + i * 130, 300, 110, 26));
    button->view()->setEnabled(specs[i].enabled);
    scene.keep.push_back(button);
  }
  auto popUp = std::make_shared<GUIDarkPopUpButtonCell>();
  auto pullDown = std::make_shared<GUIDarkPopUpButtonCell>();
  auto* cells = new PaintedWidget([popUp, pullDown](QPainter& painter) {
    popUp->drawWithFrame(painter, MakeRect(0, 0, 150, 26), L"Speed (km/h)", true, false, false);
    painter.translate(170, 0);
    pullDown->drawWithFrame(painter, MakeRect(0, 0, 150, 26), L"Actions", true, false, true);
  });
  cells->setParent(scene.window.get());
  ak::SetFrame(cells, MakeRect(20, 240, 340, 26));
  auto segments = std::make_shared<GUIDarkSegmentedControl>(scene.window.get());
  segments->setSegmentCount(3);
  const double widths[] = {40, 50, 60};
  const wchar_t* labels[] = {L"Day", L"Week", L"Month"};
  for (size_t i = 0; i < 3; ++i) {
    segments->setWidth(widths[i], i);
    segments->setLabel(labels[i], i);
  }
  segments->setSelected(true, 1);
  ak::SetFrame(segments->view(), MakeRect(20, 180, 153, 24));
  scene.keep.push_back(segments);
  auto gradientSegments = std::make_shared<GUISegmentedControl>(scene.window.get());
  gradientSegments->setSegmentedCell(std::make_unique<GUICustomSegmentedCell>());
  gradientSegments->setSegmentCount(3);
  for (size_t i = 0; i < 3; ++i) {
    gradientSegments->setWidth(widths[i], i);
    gradientSegments->setLabel(labels[i], i);
  }
  gradientSegments->setSelected(true, 2);
  ak::SetFrame(gradientSegments->view(), MakeRect(220, 180, 153, 24));
  scene.keep.push_back(gradientSegments);
  return scene;
}

Scene TableRows() {
  Scene scene = MakeWindow("Table rows");
  auto* rows = new PaintedWidget([](QPainter& painter) {
    painter.fillRect(QRect(0, 0, 480, 320), QColor(236, 236, 236));
    const Color fill(255, 255, 255, 255), selected(180, 205, 240, 255), stroke(150, 150, 150, 255);
    const int32_t types[] = {GUIGroupedTableRowView::kFirst, GUIGroupedTableRowView::kMiddle,
                             GUIGroupedTableRowView::kLast};
    for (int i = 0; i < 3; ++i) {
      GUIGroupedTableRowView row(types[i], fill, selected, stroke, 6, GUIGroupedTableRowView::kGridDashedHorizontal);
      row.setBounds(MakeRect(0, 0, 220, 30));
      painter.save();
      painter.translate(10, 10 + i * 30);
      if (i == 1) {
        row.drawSelectionInRect(painter, row.bounds());
      } else {
        row.drawBackgroundInRect(painter, row.bounds());
      }
      painter.restore();
    }
    GUIGroupedTableRowView single(GUIGroupedTableRowView::kSingle, fill, selected, stroke, 6, 0);
    single.setBounds(MakeRect(0, 0, 220, 30));
    painter.save();
    painter.translate(10, 120);
    single.drawBackgroundInRect(painter, single.bounds());
    painter.restore();
    auto flat = GUITableRowView::FlatSelectionRow(Color(77, 77, 77, 255), std::nullopt, 0, std::nullopt);
    flat.setBounds(MakeRect(250, 10, 220, 22));
    flat.drawSelectionInRect(painter, flat.bounds());
    auto gradient = GUITableRowView::GradientSelectionRow(Color(110, 160, 230, 255), Color(40, 90, 190, 255),
                                                          Color(30, 60, 140, 255), 5, std::nullopt);
    gradient.setBounds(MakeRect(250, 40, 220, 22));
    gradient.drawSelectionInRect(painter, gradient.bounds());
  });
  rows->setParent(scene.window.get());
  ak::SetFrame(rows, MakeRect(20, 20, 480, 320));
  return scene;
}

Scene CustomControls() {
  Scene scene = MakeWindow("Custom-drawn controls");
  scene.window->setStyleSheet("");
  auto link = std::make_shared<GUIHyperlinkButton>(L"Show the log in the folder", scene.window.get());
  ak::SetFrame(link->view(), MakeRect(20, 320, 220, 20));
  scene.keep.push_back(link);
  auto box = std::make_shared<GUIRoundedRectBox>(scene.window.get());
  box->awakeFromNib();
  box->setFillColor(Color(245, 245, 250, 255));
  box->setBorderColor(Color(120, 120, 140, 255));
  ak::SetFrame(box->view(), MakeRect(260, 270, 240, 70));
  scene.keep.push_back(box);
  auto gradient = std::make_shared<GUIGradientView>(scene.window.get());
  gradient->setStartColorString(std::wstring(L"0x6A8FD0"));
  gradient->setEndColorString(std::wstring(L"0x23456E"));
  gradient->setCornerRadius(6.0);
  gradient->setStrokeColor(Color(20, 30, 60, 255));
  ak::SetFrame(gradient->view(), MakeRect(20, 200, 220, 50));
  scene.keep.push_back(gradient);
  // Two rows of image-and-text cells, the second selected (the cell draws its background).
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  {
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 120, 30));
    painter.setPen(QColor(120, 50, 10));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.fillRect(QRectF(7, 4, 2, 5), Qt::white);  // a mark at the top shows it upright
  }
  auto cell = std::make_shared<GUIImageAndTextCell>();
  cell->setImage(std::make_shared<const QImage>(icon));
  auto* cells = new PaintedWidget([cell](QPainter& painter) {
    painter.fillRect(QRect(0, 0, 240, 44), Qt::white);
    cell->setStringValue(L"Morning ride.fit");
    painter.setPen(Qt::black);
    cell->drawWithFrame(painter, MakeRect(0, 2, 240, 20), false, false, GUIColor_t::White(1));
    cell->setStringValue(L"Evening ride.gpx");
    painter.setPen(Qt::white);
    cell->drawWithFrame(painter, MakeRect(0, 22, 240, 20), false, true, GUIColor_t::RGB(0.2, 0.4, 0.8));
  });
  cells->setParent(scene.window.get());
  ak::SetFrame(cells, MakeRect(260, 200, 240, 44));
  auto split = std::make_shared<GUIGradientSplitView>(true, scene.window.get());
  split->splitter()->addWidget(new QLabel("Clips"));
  split->splitter()->addWidget(new QLabel("Preview"));
  ak::SetFrame(split->splitter(), MakeRect(20, 20, 480, 160));
  scene.keep.push_back(split);
  return scene;
}

}  // namespace gui_screenshot

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "gui_screenshot",
      "usage: gui_screenshot FAMILY OUTPUT.png\n"
      "Shows one family of the kit's custom-drawn controls in a window on the X server and saves a\n"
      "screenshot of the screen as OUTPUT.png. FAMILY is one of popup, scrubber, dark-controls,\n"
      "table-rows, custom-controls. Without a desktop: xvfb-run -a gui_screenshot ...\n",
      2, 2);
  const std::string family = operands[0];
  if (family != "popup" && family != "scrubber" && family != "dark-controls" && family != "custom-controls" &&
      family != "table-rows") {
    std::fprintf(stderr, "gui_screenshot: unknown family %s (see gui_screenshot --help)\n", family.c_str());
    return 2;
  }
  if (!tlx::program::XServerNamed("gui_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[1].c_str());
  ak::Application_t application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  gui_screenshot::Scene scene;
  if (family == "popup") {
    scene = gui_screenshot::PopUp();
  } else if (family == "scrubber") {
    scene = gui_screenshot::Scrubbers();
  } else if (family == "dark-controls") {
    scene = gui_screenshot::DarkControls();
  } else if (family == "custom-controls") {
    scene = gui_screenshot::CustomControls();
  } else if (family == "table-rows") {
    scene = gui_screenshot::TableRows();
  } else {
    std::fprintf(stderr, "unknown family %s\n", family.c_str());
    return 2;
  }
  scene.window->show();

  // Waits until the window is drawn on the screen (a loaded machine takes its time), then
  // grabs the whole screen.
  bool saved = false;
  int distinctColours = 0;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    if (tries < 8) return;  // let delayed windows appear
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2) {
      for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    }
    distinctColours = static_cast<int>(colours.size());
    if (distinctColours < 8 && tries < 200) return;  // not drawn yet
    poll.stop();
    QDir().mkpath(QFileInfo(output).absolutePath());
    saved = shot.save(output, "PNG");
    // exit, not quit: quitting asks every window to close, and a fading window answers a
    // close request by fading out first.
    QCoreApplication::exit(0);
  });
  poll.start(100);
  QApplication::exec();
  std::printf("%s: screenshot %s (%d colours)\n", family.c_str(), qPrintable(output), distinctColours);
  return saved && distinctColours >= 8 ? 0 : 1;
}
