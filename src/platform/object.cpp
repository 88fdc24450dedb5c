/*
 * Turns typeid names into readable ones with the C++ ABI's demangler, returning the mangled text
 * when that fails.
 */
#include "platform/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

std::string TObject::ClassName() const { return DemangledTypeName(typeid(*this).name()); }

std::string DemangledTypeName(const char* mangled) {
  int status = 0;
  // The demangler allocates with malloc, hence free.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}
