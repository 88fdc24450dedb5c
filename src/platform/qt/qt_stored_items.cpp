#include "platform/internal/system.h"

#include <QResource>
#include <QString>

#include <string>

#include "platform/exception.h"

std::optional<std::span<const std::uint8_t>> os::FindStoredItem(std::string_view name) {
  const std::string key(name);
  // A '/' would reach resources other than our items.
  if (key.empty() || key.find('/') != std::string::npos) return std::nullopt;
  const QResource item(QStringLiteral(":/stored/") + QString::fromStdString(key));
  // A folder is valid but has no data.
  if (item.data() == nullptr) return std::nullopt;
  // Items are packed uncompressed, so their bytes can be read where they lie; a compressed one
  // would need a copy that outlives this call.
  if (item.compressionAlgorithm() != QResource::NoCompression)
    throw EReadError("Stored item '" + key + "' is packed compressed");
  return std::span<const std::uint8_t>{item.data(), static_cast<std::size_t>(item.size())};
}
