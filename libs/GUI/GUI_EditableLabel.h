// A label that turns into an edit field while it is edited: bordered, white, black text in a
// font 5 points smaller; its own look comes back when editing ends. Main thread only.
#pragma once

#include <memory>
#include <string>

class QLineEdit;
class QWidget;

class GUIEditableLabel {
 public:
  explicit GUIEditableLabel(const std::wstring& text, QWidget* parent = nullptr);
  ~GUIEditableLabel();
  GUIEditableLabel(const GUIEditableLabel&) = delete;
  GUIEditableLabel& operator=(const GUIEditableLabel&) = delete;

  QLineEdit* view() const;
  // Remembers the look the label has now (as set up by its owner).
  void awakeFromNib();
  // Takes the edit-field look.
  void becomeFirstResponder();
  // Restores the remembered look and ends editing.
  void textDidEndEditing();
  bool isEditingLook() const { return mEditing; }

 private:
  friend class GUIEditableLabelWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mEditing = false;
};
