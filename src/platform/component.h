// Components: named objects in an ownership tree. An owner frees what it owns, in the order it took
// them, when it is freed itself; nothing is freed by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TComponent* Owner() const { return owner_; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Component(int index) const { return components_.at(index); }
  TComponent* FindComponent(const std::string& name) const;

 protected:
  // Told when a component joins or leaves the ones this one owns. A component leaving is being
  // destroyed: only its address may be used.
  virtual void Notification(TComponent* /*AComponent*/, TOperation /*Operation*/) {}

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  std::string name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
};
