/*
 * Carries property lists through a drag: one side serializes them into the QMimeData, the static
 * reader parses them out of the dropped data.
 */
#include "CW_MimePasteboard.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

namespace cw {

// Empties the whole QMimeData, including formats set by others.
void MimePasteboard_t::clearContents() { mData.clear(); }

void MimePasteboard_t::setPropertyList(const std::string& type, const fnd::PlistValue_t& value) {
  const std::string bytes = fnd::SerializePropertyList(value, fnd::PlistFormat_t::kXml);
  mData.setData(QString::fromStdString(type), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<fnd::PlistValue_t> MimePasteboard_t::propertyList(const QMimeData& data, const std::string& type) {
  const QString format = QString::fromStdString(type);
  if (!data.hasFormat(format)) return std::nullopt;
  const QByteArray bytes = data.data(format);
  // The view only borrows from `bytes`, which must stay alive while parsing.
  return fnd::ParsePropertyList(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace cw
