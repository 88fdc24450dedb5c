#include "platform/stored_items.h"

#include <QFile>
#include <QString>

#include <string>

#include "platform/exception.h"

std::vector<std::uint8_t> LoadStoredItem(std::string_view name) {
  const std::string key(name);
  // A '/' would reach resources other than our items.
  QFile file(QStringLiteral(":/stored/") + QString::fromStdString(key));
  if (key.empty() || key.find('/') != std::string::npos || !file.open(QIODevice::ReadOnly))
    throw EReadError("No stored item '" + key + "' in the program");
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}
