#pragma once
// Registration lists of handles kept by services (animators, virtual cameras...).
#include <algorithm>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

template <class T>
void AddOnce(std::vector<Ref<T>>& v, T* p) {
  for (auto& r : v)
    if (r.get() == p) return;
  v.emplace_back(p);
}

// Removes p and, on the way, every handle whose target is gone.
template <class T>
void RemoveOne(std::vector<Ref<T>>& v, T* p) {
  std::erase_if(v, [p](const Ref<T>& r) { return !r || r.get() == p; });
}

}  // namespace engine
