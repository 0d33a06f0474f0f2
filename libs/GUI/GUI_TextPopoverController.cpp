/*
 * Shows a message with an icon in a popover and fits the popover to the text. Both public show
 * methods go through Show, which fills the two labels and then opens the popover; the controller
 * is the popover's delegate and resizes it in popoverWillShow. The sizing adds the difference
 * between the text label's optimal and present size to the popover, relying on the label
 * stretching with its content view. The additions at the end apply the same sum to any popover,
 * after finding its text label if necessary.
 */
#include "GUI_TextPopoverController.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "AK_Qt.h"
#include "BASE_System.h"
#include "FND_Bundle.h"
#include "GUI_ControlAdditions.h"

namespace gui_text_popover_controller {

constexpr int kIconSize = 32;
constexpr int kMargin = 12;
constexpr int kTextWidth = 260;

// The bundle's image of the name, else the style's message icon of the same meaning.
QPixmap Icon(const char* name, bool critical) {
  const std::optional<std::string> path = fnd::Bundle_t::Main().PathForResource(name, "png");
  if (path) {
    QPixmap image(QString::fromStdString(*path));
    // A file that is found but can't be decoded gives a null image and falls through to the
    // style's icon. The aspect ratio is kept, so a 64 by 32 image becomes 32 by 16.
    if (!image.isNull()) return image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  const QStyle::StandardPixmap standard = critical ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
  return QApplication::style()->standardIcon(standard).pixmap(kIconSize, kIconSize);
}

// A label that shows text: not one that shows an image.
QLabel* AsTextField(QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  // The property is tested as well as the pixmap, because an image label that has no pixmap yet
  // would otherwise pass for a text field. A null object fails the cast and gives nullptr.
  if (!label || label->property(GUITextPopoverController::kImageViewProperty).toBool() || !label->pixmap().isNull()) {
    return nullptr;
  }
  return label;
}

}  // namespace gui_text_popover_controller

using namespace gui_text_popover_controller;

GUITextPopoverController::GUITextPopoverController() : mPopover(std::make_unique<ak::Popover_t>()) {
  // The layout: the icon at the left, the message beside it, both with a margin.
  auto* content = new QWidget;
  // Three margins across and two down: 36 + 32 + 260 = 328 wide and 24 + 32 = 56 high. The text
  // starts at x 56 and ends at 316, which leaves the right margin of 12.
  content->resize(kMargin * 3 + kIconSize + kTextWidth, kMargin * 2 + kIconSize);
  mImageView = new QLabel;
  mImageView->setProperty(kImageViewProperty, true);
  mImageView->setGeometry(kMargin, kMargin, kIconSize, kIconSize);
  ak::AddSubview(content, mImageView);
  ak::SetAutoresizingMask(mImageView, ak::kViewMinYMargin);
  mTextField = new QLabel;
  mTextField->setWordWrap(true);
  mTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  mTextField->setGeometry(kMargin * 2 + kIconSize, kMargin, kTextWidth, kIconSize);
  ak::AddSubview(content, mTextField);
  // The text label has to take up changes of the content size, or resizing the popover would not
  // give the text more room.
  ak::SetAutoresizingMask(mTextField, ak::kViewWidthSizable | ak::kViewHeightSizable);
  mPopover->setContentView(content);
  mPopover->setDelegate(this);
}

// The popover is still alive here and is destroyed only after this body, so its pointer to the
// controller is cleared first.
GUITextPopoverController::~GUITextPopoverController() { mPopover->setDelegate(nullptr); }

void GUITextPopoverController::showTextPopover(const std::wstring& text, const ak::Rect_t& rect, QWidget* view,
                                               ak::RectEdge_t edge, bool isCritical) {
  Show(text, false, rect, view, edge, isCritical);
}

void GUITextPopoverController::showAttributedTextPopover(const std::wstring& richText, const ak::Rect_t& rect,
                                                         QWidget* view, ak::RectEdge_t edge, bool isCritical) {
  Show(richText, true, rect, view, edge, isCritical);
}

// Icon and text are set before the popover is shown, because popoverWillShow measures the text
// label.
void GUITextPopoverController::Show(const std::wstring& text, bool rich, const ak::Rect_t& rect, QWidget* view,
                                    ak::RectEdge_t edge, bool isCritical) {
  mIconName = isCritical ? kCriticalIcon : kInformativeIcon;
  mImageView->setPixmap(Icon(mIconName, isCritical));
  // The format is set explicitly, since a label left to detect it could take plain text containing
  // tags for rich text.
  mTextField->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
  mTextField->setText(ak::ToQString(text));
  mPopover->showRelativeToRect(rect, view, edge);
}

void GUITextPopoverController::close() { mPopover->close(); }

// Fitting at this point lets one controller be reused for messages of different lengths.
void GUITextPopoverController::popoverWillShow(ak::Popover_t& /*popover*/) { sizePopoverToFit(); }

// If the label is 260 by 32 and its optimal size is 260 by 80, a popover of 328 by 56 becomes 328
// by 104. The margins and the icon's share stay as they are.
void GUITextPopoverController::sizePopoverToFit() {
  const ak::Size_t optimal = NSControlTalvexAdditions::optimalSizeHeightFlexible(mTextField);
  ak::Size_t size = mPopover->contentSize();
  size.width += optimal.width - mTextField->width();
  size.height += optimal.height - mTextField->height();
  mPopover->setContentSize(size);
}

// When the field is itself the content view, its own size cancels out and the result is its
// optimal size. Without a content view the sum starts from the popover's content size.
void NSPopoverTalvexAdditions::resizeForTextFieldContents(ak::Popover_t& popover, QLabel* field) {
  if (!field) return;
  ak::SetAutoresizingMask(field, ak::kViewWidthSizable | ak::kViewHeightSizable);
  const ak::Size_t optimal = NSControlTalvexAdditions::optimalSizeHeightFlexible(field);
  QWidget* content = popover.contentView();
  ak::Size_t size = content ? ak::Frame(content).size : popover.contentSize();
  size.width += optimal.width - field->width();
  size.height += optimal.height - field->height();
  popover.setContentSize(size);
}

void NSPopoverTalvexAdditions::resizeToFitTextField(ak::Popover_t& popover) {
  QWidget* content = popover.contentView();
  QLabel* field = AsTextField(content);
  if (!field && content) {
    // Only direct children are searched. The first match stays the one used; the search goes on
    // just to find out whether a second exists.
    for (QObject* child : content->children()) {
      QLabel* label = AsTextField(child);
      if (!label) continue;
      if (!field) {
        field = label;
      } else {
        base::system::Log(1,
                          "WARNING: -[NSPopover resizeToFitText] found multiple child NSTextFields. You should call "
                          "resizeForTextFieldContents: instead.");
        break;
      }
    }
  }
  if (!field) {
    base::system::Log(1, "WARNING: %s failed to find an NSTextField in the provided popover.",
                      "-[NSPopover(TalvexAdditions) resizeToFitTextField]");
    return;
  }
  resizeForTextFieldContents(popover, field);
}
