// The designer's live preview on a real X server, saved as PNGs for a person to look at:
// a built-in gauge with its simulator controls at actual size, then the default template
// scaled to fit.
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "DW_Controls.h"
#include "DW_RenderView.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "TLX_ProgramArguments.h"

namespace dw_preview_screenshot {

// Shows the window until it has drawn, saves it, and answers how many colours it holds.
int Save(QWidget& window, const QString& output) {
  int colours = 0;
  int tries = 0;
  QTimer poll;
  QEventLoop loop;
  // The first seven ticks return at once and the eighth, about 0.8 seconds after the start, takes
  // the picture. Until then the loop below lays out and paints the window, which must already be
  // shown because the pixels are read from the screen.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (++tries < 8) return;
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
    // A failed save counts as 0 colours, which the caller's threshold of 16 turns into a failing
    // exit code.
    colours = image.save(output, "PNG") ? static_cast<int>(seen.size()) : 0;
    loop.quit();
  });
  poll.start(100);
  // Blocks until the tick that saves calls quit, so the locals captured by reference outlive their
  // use in the callback.
  loop.exec();
  return colours;
}

}  // namespace dw_preview_screenshot

// One window serves both pictures: the gauge is loaded and saved first, then the same view is
// switched to scale-to-fit and given the template. The exit code is 0 only if each picture holds
// at least 16 sampled colours.
int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "dw_preview_screenshot",
      "usage: dw_preview_screenshot GAUGE.png TEMPLATE.png\n"
      "Shows the gauge designer's live preview with a built-in gauge, then with the default\n"
      "template, on the X server and saves each. Without a desktop: xvfb-run -a dw_preview_screenshot ...\n",
      2, 2);
  if (!tlx::program::XServerNamed("dw_preview_screenshot")) return 1;
  // Errors are dropped here, since a folder that could not be made shows up later as a failed
  // save. That also covers a bare file name, whose parent path is empty.
  for (const auto& output : operands) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ignored);
  }
  const char* bundle = std::getenv("TLX_BUNDLE_PATH");
  // Without the variable the path is relative, so the program then has to be started from the
  // folder that holds resources.
  const std::string resources = bundle ? bundle : "resources";
  int gaugeColours = 0;
  int templateColours = 0;
  {
    ak::Application_t application(argc, argv);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    QWidget window;
    window.setWindowTitle("Dialwright preview");
    auto* column = new QVBoxLayout(&window);
    auto* area = new QScrollArea(&window);
    area->setBackgroundRole(QPalette::Dark);
    auto* view = new RenderView;
    // The view was made without a parent; from here the scroll area owns it and deletes it with
    // itself.
    area->setWidget(view);
    column->addWidget(area, 1);
    // The simulator controls under the preview.
    auto* controls = new QHBoxLayout;
    column->addLayout(controls);
    auto* value = new QLineEdit("62");
    auto* minimum = new QLineEdit("0");
    auto* maximum = new QLineEdit("100");
    auto* slider = new FloatSlider;
    auto* background = new ColorWell;
    auto* accent = new ColorWell;
    auto* accent2 = new ColorWell;
    background->setColor(QColor(20, 24, 32));
    accent->setColor(QColor(230, 15, 60));
    accent2->setColor(QColor(17, 169, 237));
    for (QWidget* field : {value, minimum, maximum}) field->setMaximumWidth(60);
    controls->addWidget(new QLabel("Value"));
    controls->addWidget(value);
    controls->addWidget(minimum);
    controls->addWidget(slider, 1);
    controls->addWidget(maximum);
    controls->addWidget(background);
    controls->addWidget(accent);
    controls->addWidget(accent2);
    // The view is handed these widgets by pointer, while the window owns them through its layouts.
    // They are connected before the first load, and they outlive the view, which goes with the
    // scroll area further down.
    view->setValueTextField(value);
    view->setSlider(slider);
    view->setMinValueTextField(minimum);
    view->setMaxValueTextField(maximum);
    view->setBackgroundColorWell(background);
    view->setAccentColorWell(accent);
    view->setAccent2ColorWell(accent2);
    window.resize(900, 620);
    window.show();
    view->setParentScrollView(area);
    view->updateSlider();

    view->loadFile(resources + "/Widgets/Speed.cwg");
    // The speed kind, as the designer's value-type choice sets it for this gauge.
    view->setValueType(2);
    gaugeColours = dw_preview_screenshot::Save(window, QString::fromLocal8Bit(operands[0].c_str()));
    view->setScaleToFit(true);
    view->setValueType(0);
    view->loadFile(resources + "/Templates/_Default_1_r.cwt");
    templateColours = dw_preview_screenshot::Save(window, QString::fromLocal8Bit(operands[1].c_str()));
    std::printf("colours: gauge %d, template %d\n", gaugeColours, templateColours);
    // Takes the view down while the graphics factory still exists. The window would otherwise
    // delete both only at the end of the block, after the factory. Deleting a child also takes it
    // off its parent's list, so the window does not delete it again.
    delete area;
    hud::DestroyGraphicsFactory();
  }
  return gaugeColours >= 16 && templateColours >= 16 ? 0 : 1;
}
