// The root of the layer's class tree, and the event type handlers are bound through.
#pragma once

#include <functional>
#include <string>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The dynamic class's name, demangled: "TButton", "TForm1".
  std::string ClassName() const;
};

// Objects with stored properties; the stored description sets them.
class TPersistent : public TObject {};

// A bound event handler: a form's published method, called with the control that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Demangles a C++ type name as typeid(...).name() gives it.
std::string DemangledTypeName(const char* mangled);
