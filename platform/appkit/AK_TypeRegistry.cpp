#include "AK_TypeRegistry.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

namespace ak {

std::string PreferredMimeTypeForFileName(const std::string& fileName) {
  const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(QString::fromStdString(fileName), QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return std::string();
  return type.name().toStdString();
}

}  // namespace ak
