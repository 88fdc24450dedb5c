// The layer's exceptions, and how any exception is named and its message shown. Each of the
// layer's own records where it was raised, so that a failure at start-up can say so.
#pragma once

#include <exception>
#include <optional>
#include <source_location>
#include <string>

#include "platform/object.h"

class Exception : public std::exception {
 public:
  explicit Exception(std::string message,
                     std::source_location where = std::source_location::current());

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  const std::source_location& Where() const { return where_; }

 private:
  std::string message_;
  std::source_location where_;
};

// Something is wrong in a stored window description; the message says what and where.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

// The demangled class of the exception being handled; nothing outside a handler, or where the
// class is not known.
std::optional<std::string> CurrentExceptionClassName();

// Appends '.' to a non-empty message whose last character has a higher code than '.'.
std::string MessageWithFullStop(std::string message);
