// The live preview of the gauge designer: holds the one gauge or template being designed,
// draws it with demonstration values from the simulator controls beside it (a value
// field, a slider with minimum and maximum fields, three colour wells), centred or scaled
// to fit, and keeps its size in the scroll area that holds it. Main thread only.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BASE_Geometry.h"
#include "HUD_GraphicalSelectionHelper.h"
#include "HUD_Manipulation.h"

class ColorWell;
class QMimeData;
class FloatSlider;
class QLineEdit;
class QScrollArea;

namespace graphics {
class RenderIntf_t;
}
namespace hud {
class Component_t;
class EditableWidget_t;
class View_t;
}  // namespace hud

class RenderView : public QWidget {
 public:
  explicit RenderView(QWidget* parent = nullptr);
  ~RenderView() override;
  RenderView(const RenderView&) = delete;
  RenderView& operator=(const RenderView&) = delete;

  // ---- Outlets: the simulator controls, connected to the actions below when given ----
  void setValueTextField(QLineEdit* field);
  void setSlider(FloatSlider* slider);
  void setMinValueTextField(QLineEdit* field);
  void setMaxValueTextField(QLineEdit* field);
  void setBackgroundColorWell(ColorWell* well);
  void setAccentColorWell(ColorWell* well);
  void setAccent2ColorWell(ColorWell* well);
  // The scroll area that holds the view; its resizing refits the view.
  void setParentScrollView(QScrollArea* scrollArea);
  QLineEdit* valueTextField() const { return mValueTextField; }
  FloatSlider* slider() const { return mSlider; }
  QLineEdit* minValueTextField() const { return mMinValueTextField; }
  QLineEdit* maxValueTextField() const { return mMaxValueTextField; }
  ColorWell* backgroundColorWell() const { return mBackgroundColorWell; }
  ColorWell* accentColorWell() const { return mAccentColorWell; }
  ColorWell* accent2ColorWell() const { return mAccent2ColorWell; }
  QScrollArea* parentScrollView() const { return mParentScrollView; }

  // ---- The loaded content ----
  // Replaces the content by the file (UTF-8 path; nullopt loads nothing).
  void loadFile(const std::optional<std::string>& path);
  bool isWidget() const;
  bool isWidgetDock() const;
  hud::EditableWidget_t* getWidget() const;
  hud::View_t* getHudView() const;
  // The shared owner of the loaded view.
  const std::shared_ptr<hud::View_t>& olyView() const { return mOlyView; }
  std::vector<std::wstring> supportedValueTypeTitles() const;

  // ---- Properties; each change refits and redraws the view ----
  const QImage& bgImage() const { return mBgImage; }
  void setBgImage(const QImage& image);
  bool scaleToFit() const { return mScaleToFit; }
  void setScaleToFit(bool scaleToFit);
  int valueType() const { return mValueType; }
  // Also recomputes the demonstration values.
  void setValueType(int type);

  // ---- Actions of the simulator controls ----
  void valueChanged();
  void sliderChanged();
  void minValueChanged();
  void maxValueChanged();
  void unitChanged();
  void backgroundColorChanged();
  void accentColorChanged();
  void accent2ColorChanged();

  // ---- Steps ----
  // Recomputes the demonstration values, hands them on, redraws and announces it.
  void updateOlyView();
  void updateSlider();
  static double gaugeValueForType(int type, double value);
  void updateFrameSize();
  base::graphics::Rect_t centeredFrame(const base::graphics::Rect_t& r) const;
  double scaleFactorForFrameWidth(double width, double height) const;
  double scale() const;
  // Where the view was drawn last, in view coordinates.
  const base::graphics::Rect_t& renderFrame() const { return mRenderFrame; }
  // The values last handed to the loaded view.
  const hud::ValueDataMap_t& demoValues() const { return mDemoValues; }

  // ---- Editing with the mouse ----
  // Connects the selection helper's reports to the elements table (the selection goes to
  // its selectComponents, moves to the components' frames and its syncSelectedComponent).
  void awakeFromNib();
  // The pointer's last position in view coordinates (none once it left the view).
  std::optional<base::graphics::Point_t> localMousePosition() const { return mPointer; }
  base::graphics::Point_t scaledPoint(const base::graphics::Point_t& point, const base::graphics::Rect_t& frame) const;
  bool isMouseInRenderView() const;
  // Draws the coordinate readout for the view point.
  void renderPoint(const base::graphics::Point_t& point, const base::graphics::Rect_t& frame, bool isPinned,
                   graphics::RenderIntf_t& renderer) const;
  hud::GraphicalSelectionHelper_t<hud::Component_t>& graphicalSelectionHelper() { return mGraphicalSelectionHelper; }
  // True when the first file the drag offers is a gauge or template file ("cwg", "cwt",
  // any case).
  static bool acceptsDroppedUrls(const QMimeData* data, std::string* firstPath = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  base::graphics::Size_t boundsSize() const;
  // Sets mRenderFrame to where the loaded view is drawn at the view's present size.
  void updateRenderFrame();
  // The gauge point of a mouse event; notes the pointer's position.
  base::graphics::Point_t eventGaugePoint(const QMouseEvent* event);
  // Applies a well's colour to the loaded view through `apply`.
  void colorChanged(ColorWell* well, int which);

  std::shared_ptr<hud::View_t> mOlyView;
  QImage mBgImage;
  bool mScaleToFit = false;
  int mValueType = 0;
  base::graphics::Rect_t mRenderFrame;
  hud::ValueDataMap_t mDemoValues;
  QImage mCanvas;
  hud::GraphicalSelectionHelper_t<hud::Component_t> mGraphicalSelectionHelper;
  std::optional<base::graphics::Point_t> mPointer;

  QLineEdit* mValueTextField = nullptr;
  FloatSlider* mSlider = nullptr;
  QLineEdit* mMinValueTextField = nullptr;
  QLineEdit* mMaxValueTextField = nullptr;
  ColorWell* mBackgroundColorWell = nullptr;
  ColorWell* mAccentColorWell = nullptr;
  ColorWell* mAccent2ColorWell = nullptr;
  QScrollArea* mParentScrollView = nullptr;
};
