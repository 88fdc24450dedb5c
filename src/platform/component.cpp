/*
 * Keeps both ends of the ownership link in step: constructing a component with an owner appends it
 * to the owner's list, destroying it takes it out, and Notification follows each change.
 */
#include "platform/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
  // Each owned component unlinks itself from components_ as it is deleted.
  while (!components_.empty()) delete components_.front();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  auto found = std::find_if(components_.begin(), components_.end(),
                            [&](const TComponent* c) { return c->Name() == name; });
  return found == components_.end() ? nullptr : *found;
}

// Runs inside the component's base constructor, so Notification receives an object whose derived
// parts do not exist yet.
void TComponent::InsertComponent(TComponent* component) {
  components_.push_back(component);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  std::erase(components_, component);
  Notification(component, opRemove);
}
