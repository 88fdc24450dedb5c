/*
 * Names the exception being handled through the C++ ABI runtime and finishes messages for display.
 */
#include "platform/exception.h"

#include <cxxabi.h>

#include <typeinfo>
#include <utility>

Exception::Exception(std::string message, std::source_location where)
    : message_(std::move(message)), where_(where) {}

std::optional<std::string> CurrentExceptionClassName() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return std::nullopt;
  return DemangledTypeName(type->name());
}

std::string MessageWithFullStop(std::string message) {
  // Where char is signed, a UTF-8 byte above 0x7F would compare below '.' without the cast.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}
