#include "DW_ElementPanelFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "BASE_String.h"
#include "DW_GraphicElementViewController.h"
#include "DW_TextElementViewController.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TextComponent.h"

IntervalElementPanel::~IntervalElementPanel() = default;

namespace dw_element_panel_factory {

QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

// The head of a stand-in row: the kind's title and the delete button at the right.
QVBoxLayout* BuildHead(QWidget* view, const QString& title, QPointer<QLabel>& label, QPointer<QPushButton>& remove) {
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(6, 3, 6, 3);
  auto* head = new QHBoxLayout;
  label = new QLabel(title, view);
  remove = new QPushButton(QStringLiteral("\u2715"), view);
  remove->setFlat(true);
  remove->setFixedSize(22, 22);
  remove->setHidden(true);
  head->addWidget(label, 1);
  head->addWidget(remove);
  column->addLayout(head);
  return column;
}

class StandInIntervalPanel_t : public IntervalElementPanel {
 public:
  explicit StandInIntervalPanel_t(std::weak_ptr<hud::GroupComponent_t> group)
      : mGroup(std::move(group)), mView(new QWidget) {
    QVBoxLayout* column = BuildHead(mView.get(), Crl("intervals"), mLabel, mDeleteButton);
    mList = new QListWidget(mView.get());
    column->addWidget(mList, 1);
    // Takes the list's place while it is hidden, so the head stays at the top.
    column->addStretch(0);
    QObject::connect(mDeleteButton, &QPushButton::clicked, mView.get(), [this] { deleteComponent(); });
  }
  QWidget* view() const override { return mView.get(); }
  std::weak_ptr<hud::Component_t> componentPtr() const override {
    if (!mList->currentItem()) return {};
    const int row = mList->currentRow();
    if (row < 0 || row >= static_cast<int>(mMarkings.size()) || !mList->currentItem()->isSelected()) return {};
    return mMarkings[static_cast<size_t>(row)].lock();
  }
  void updateViewIsExpanded(bool expanded) override {
    mDeleteButton->setHidden(!expanded);
    mList->setHidden(!expanded);
  }
  QPushButton* deleteButton() const override { return mDeleteButton; }
  void addTextComponent(std::weak_ptr<hud::TextComponent_t> marking, long index) override {
    const auto locked = marking.lock();
    if (!locked) return;
    if (mMarkings.empty()) setComponentListIndex(index);
    mMarkings.push_back(marking);
    mList->addItem(QString::fromStdWString(locked->TextValue()));
  }
  int intervalsCount() const override { return static_cast<int>(mMarkings.size()); }
  std::vector<std::weak_ptr<hud::TextComponent_t>> intervalComponentPtrs() const override { return mMarkings; }
  void selectInterval(int position) override {
    if (position < 0 || position >= mList->count()) return;
    mList->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
  }

 private:
  std::weak_ptr<hud::GroupComponent_t> mGroup;
  std::vector<std::weak_ptr<hud::TextComponent_t>> mMarkings;
  std::unique_ptr<QWidget> mView;
  QPointer<QLabel> mLabel;
  QPointer<QPushButton> mDeleteButton;
  QPointer<QListWidget> mList;
};

}  // namespace dw_element_panel_factory

namespace app {

ElementPanelMakers_t& ElementPanelFactory() {
  static ElementPanelMakers_t makers;
  return makers;
}

std::unique_ptr<ElementViewController> MakeTextElementPanel(std::weak_ptr<hud::TextComponent_t> text, long index) {
  if (const auto& make = ElementPanelFactory().text) return make(std::move(text), index);
  return std::make_unique<TextElementViewController>(std::move(text), index);
}

std::unique_ptr<ElementViewController> MakeGraphicElementPanel(std::weak_ptr<hud::ImageComponent_t> image,
                                                               long index) {
  if (const auto& make = ElementPanelFactory().graphic) return make(std::move(image), index);
  return std::make_unique<GraphicElementViewController>(std::move(image), index);
}

std::unique_ptr<IntervalElementPanel> MakeIntervalElementPanel(std::weak_ptr<hud::GroupComponent_t> group) {
  if (const auto& make = ElementPanelFactory().interval) return make(std::move(group));
  return std::make_unique<dw_element_panel_factory::StandInIntervalPanel_t>(std::move(group));
}

}  // namespace app
