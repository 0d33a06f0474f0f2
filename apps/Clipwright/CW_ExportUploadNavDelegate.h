// The owner of an export and upload navigation frame: told when the frame's cancel button
// is pressed.
#pragma once

class QAbstractButton;

class ExportUploadNavDelegate {
 public:
  virtual ~ExportUploadNavDelegate();
  virtual void progressCancelButtonClicked(QAbstractButton* sender) = 0;
};
