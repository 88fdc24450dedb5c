#include "platform/exception.h"

#include <utility>

Exception::Exception(std::string message, std::source_location where)
    : message_(std::move(message)), where_(where) {}
