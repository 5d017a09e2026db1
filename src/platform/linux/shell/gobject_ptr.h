#pragma once
// Owning references to GObjects (and to the few boxed WebKit types we keep), released
// with the matching unref. Move-only; `adopt` takes a reference we already own, `retain`
// adds one.

#include <glib-object.h>

#include <utility>

namespace tavik::shell {

template <class T, void (*Unref)(T*)>
class RefPtr {
 public:
  RefPtr() = default;
  static RefPtr adopt(T* ptr) { return RefPtr(ptr); }
  template <T* (*Ref)(T*)>
  static RefPtr retain_with(T* ptr) {
    return RefPtr(ptr ? Ref(ptr) : nullptr);
  }
  RefPtr(const RefPtr&) = delete;
  RefPtr& operator=(const RefPtr&) = delete;
  RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  RefPtr& operator=(RefPtr&& other) noexcept {
    if (this != &other) {
      reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  ~RefPtr() { reset(); }

  void reset() {
    if (ptr_ != nullptr) Unref(std::exchange(ptr_, nullptr));
  }
  // Gives up ownership without releasing (for a reference that must outlive us).
  T* release() { return std::exchange(ptr_, nullptr); }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  explicit RefPtr(T* ptr) : ptr_(ptr) {}
  T* ptr_ = nullptr;
};

template <class T>
void unref_gobject(T* object) {
  g_object_unref(object);
}

template <class T>
using GObjectPtr = RefPtr<T, unref_gobject<T>>;

template <class T>
GObjectPtr<T> adopt_gobject(T* object) {
  return GObjectPtr<T>::adopt(object);
}

template <class T>
GObjectPtr<T> retain_gobject(T* object) {
  if (object != nullptr) g_object_ref(object);
  return GObjectPtr<T>::adopt(object);
}

// A GLib-allocated string.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};

}  // namespace tavik::shell
