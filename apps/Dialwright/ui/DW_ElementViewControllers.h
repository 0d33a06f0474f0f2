// The element panels of the graph-line and track-line components: one per row of the
// designer's elements table, each showing an icon, a label and a delete button. The
// track-line panel also lays out the controls of the track's dot, line and edge, whose
// handlers leave the component as it is. Panels hold their component weakly. Main thread
// only.
#pragma once

#include <QPointer>
#include <QtCore/qnamespace.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

class ColorWell;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QString;
class QWidget;

namespace hud {
class Component_t;
class EditableWidget_t;
class GraphComponent_t;
class TrackLineComponent_t;
}  // namespace hud

// The gauge the designer's preview shows, or none.
hud::EditableWidget_t* PreviewGauge();

// An event filter that hands every watched widget gaining the focus to `onFocusIn` (the
// panels' "editing began" message).
std::unique_ptr<QObject> MakeFocusInWatcher(std::function<void(QObject*)> onFocusIn);

// Puts `text` into the field unless the field shows it already: setting a field's text
// moves its insertion point to the end, which would send the next keystroke of a user
// typing mid-field to the end.
void ShowFieldText(QLineEdit* field, const QString& text);

// Runs `action` for every move the user makes with the slider: a drag of its handle, a
// click beside it, an arrow key. The slider reports such a move before it takes the new
// position as its value; the value is taken first, so that the action reads the position
// the user sees, not the one before.
void ConnectSliderMoves(QSlider* slider, QObject* context, std::function<void()> action);

// Gives the component the colour its colour style names: the preview gauge's colour of that
// kind, or the well's colour for the custom style; nothing without the gauge (or the well).
void TakeStyleColor(hud::Component_t& component, const ColorWell* well);

// The head line of every element panel's row, laid into `head`: the element's icon, its
// label, and the delete button at the right.
void BuildElementRowHead(QWidget* view, QHBoxLayout* head, QPointer<QLabel>& image, QPointer<QLabel>& label,
                         QPointer<QPushButton>& remove);

// The row of an element panel with details under its head line: a column without margins
// over `view`, the head line (as above) first. Gives the column, for the details.
QVBoxLayout* BuildElementRowColumn(QWidget* view, QPointer<QLabel>& image, QPointer<QLabel>& label,
                                   QPointer<QPushButton>& remove);

// Adds a line to an element panel's details at `row` and moves `row` on: a new label of
// `parent` in the first column (aligned by `alignment`), the widgets side by side and
// pushed left in the second. Gives the label.
QLabel* AddElementLine(QGridLayout* grid, int& row, QWidget* parent, std::initializer_list<QWidget*> widgets,
                       Qt::Alignment alignment = Qt::AlignRight);

// What the elements table asks of every element panel.
class ElementViewController {
 public:
  explicit ElementViewController(long componentListIndex) : mComponentListIndex(componentListIndex) {}
  virtual ~ElementViewController();
  ElementViewController(const ElementViewController&) = delete;
  ElementViewController& operator=(const ElementViewController&) = delete;

  // The row's view (owned by the panel until a parent takes it).
  virtual QWidget* view() const = 0;
  virtual std::weak_ptr<hud::Component_t> componentPtr() const = 0;
  long componentListIndex() const { return mComponentListIndex; }
  void setComponentListIndex(long index) { mComponentListIndex = index; }
  virtual void syncWithComponent() {}
  // Expanded: the light icon and the delete button; collapsed: the dark icon, no button.
  virtual void updateViewIsExpanded(bool expanded) = 0;
  virtual QPushButton* deleteButton() const = 0;
  // The delete button's action: the elements table deletes its selected component.
  void deleteComponent();

 private:
  long mComponentListIndex;
};

class GraphLineElementViewController : public ElementViewController {
 public:
  GraphLineElementViewController(std::weak_ptr<hud::GraphComponent_t> component, long componentListIndex);
  ~GraphLineElementViewController() override;

  QWidget* view() const override { return mView.get(); }
  std::weak_ptr<hud::Component_t> componentPtr() const override;
  void updateViewIsExpanded(bool expanded) override;
  QPushButton* deleteButton() const override;
  QLabel* viewImage() const;
  QLabel* viewLabel() const;
  // The resource name of the icon shown now.
  const std::wstring& iconName() const { return mIconName; }

 private:
  std::weak_ptr<hud::GraphComponent_t> mGraphComponentPtr;
  std::unique_ptr<QWidget> mView;
  QPointer<QLabel> mViewImage, mViewLabel;
  QPointer<QPushButton> mDeleteButton;
  std::wstring mIconName;
};

class TrackLineElementViewController : public ElementViewController {
 public:
  TrackLineElementViewController(std::weak_ptr<hud::TrackLineComponent_t> component, long componentListIndex);
  ~TrackLineElementViewController() override;

  QWidget* view() const override { return mView.get(); }
  std::weak_ptr<hud::Component_t> componentPtr() const override;
  void updateViewIsExpanded(bool expanded) override;
  QPushButton* deleteButton() const override;
  const std::wstring& iconName() const { return mIconName; }

  // True while the pop-up's selected item is "Custom".
  bool isDotCustomColorMode() const;
  bool isLineCustomColorMode() const;
  bool isEdgeCustomColorMode() const;
  // Told the key ("isDotCustomColorMode", ...) whenever its value may have changed.
  void setKeyObserver(std::function<void(const std::string&)> observer) { mKeyObserver = std::move(observer); }

  // Actions: the colour-mode pop-ups announce their key; the other handlers leave the
  // component as it is.
  void setDotColorMode();
  void setLineColorMode();
  void setEdgeColorMode();
  void chooseImage() {}
  void openImage() {}
  void setDotCustomColor() {}
  void setLineCustomColor() {}
  void setTrackEdgeCustomColor() {}
  // The end of editing a width field; tells which field it was and does nothing more.
  void controlTextDidEndEditing(QObject* field);

  QLabel* viewImage() const;
  QLabel* viewLabel() const;
  QComboBox* dotColorModePopUpButton() const;
  QComboBox* lineColorModePopUpButton() const;
  QComboBox* edgeColorModePopUpButton() const;
  ColorWell* dotColorWell() const;
  ColorWell* lineColorWell() const;
  ColorWell* edgeColorWell() const;
  QLineEdit* lineWidthValue() const;
  QLineEdit* edgeWidthValue() const;

 private:
  void announce(const std::string& key);
  // Builds one group (dot, line or edge) of the panel's view.
  void fillColorModePopUp(QComboBox* popUp);

  std::weak_ptr<hud::TrackLineComponent_t> mTrackLineComponentPtr;
  std::unique_ptr<QWidget> mView;
  QPointer<QLabel> mViewImage, mViewLabel;
  QPointer<QComboBox> mDotColorModePopUpButton, mLineColorModePopUpButton, mEdgeColorModePopUpButton;
  QPointer<ColorWell> mDotColorWell, mLineColorWell, mEdgeColorWell;
  QPointer<QLineEdit> mLineWidthValue, mEdgeWidthValue;
  QPointer<QPushButton> mDeleteButton;
  std::wstring mIconName;
  std::function<void(const std::string&)> mKeyObserver;
};
