#pragma once
#include <memory>
#include <string>

#include "engine/core/ref.h"

namespace engine {

// Base of everything a scene holds (game objects and components).
class Object {
 public:
  Object() : life_(std::make_shared<LifeBlock>()) { life_->ptr = this; }
  virtual ~Object() { life_->ptr = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeBlock>& life() const { return life_; }
  // True from the moment Destroy takes effect (end of frame) until the memory is freed.
  bool destroyed() const { return destroyed_; }
  uint64_t GetInstanceID() const { return id_; }

 protected:
  friend class World;
  friend class GameObject;
  bool destroyed_ = false;
  uint64_t id_ = 0;
  // Handles read empty from now on, though the memory lives until the end of the frame.
  void kill() { destroyed_ = true; life_->ptr = nullptr; }

 private:
  std::shared_ptr<LifeBlock> life_;
};

template <class T>
Ref<T>::Ref(T* p) {
  if (p) life_ = static_cast<const Object*>(p)->life();
}

}  // namespace engine
