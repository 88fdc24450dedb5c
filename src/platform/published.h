// A form class's published members, looked up by name when its stored description is read: the
// fields the description's components are bound to and the methods its events are bound to.
// A form class declares one as `static const TPublished Published;`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/component.h"
#include "platform/exception.h"

class TPublished {
 public:
  struct Field {
    std::string name;
    // Stores the component into the form's field; throws EReadError when its class does not fit.
    std::function<void(TComponent& form, TComponent& component)> bind;
  };
  struct Method {
    std::string name;
    std::function<TNotifyEvent(TComponent& form)> bind;
  };

  TPublished(std::string className, std::vector<Field> fields, std::vector<Method> methods)
      : className_(std::move(className)),
        fields_(std::move(fields)),
        methods_(std::move(methods)) {}

  // Also the name of the stored description the form is read from.
  const std::string& ClassName() const { return className_; }
  const Field* FindField(std::string_view name) const {
    for (const Field& field : fields_)
      if (field.name == name) return &field;
    return nullptr;
  }
  const Method* FindMethod(std::string_view name) const {
    for (const Method& method : methods_)
      if (method.name == name) return &method;
    return nullptr;
  }

 private:
  std::string className_;
  std::vector<Field> fields_;
  std::vector<Method> methods_;
};

template <class Form, class Component>
TPublished::Field PublishedField(std::string name, Component* Form::*field) {
  return {name, [name, field](TComponent& form, TComponent& component) {
            auto* typed = dynamic_cast<Component*>(&component);
            if (typed == nullptr)
              throw EReadError("Field " + name + " is of class " +
                               DemangledTypeName(typeid(Component).name()) + ", not " +
                               component.ClassName());
            static_cast<Form&>(form).*field = typed;
          }};
}

template <class Form>
TPublished::Method PublishedMethod(std::string name, void (Form::*method)(TObject* Sender)) {
  return {std::move(name), [method](TComponent& form) -> TNotifyEvent {
            Form* target = &static_cast<Form&>(form);
            return [target, method](TObject* Sender) { (target->*method)(Sender); };
          }};
}
