#pragma once
// Ownership of what GLib hands over, one place for the whole backend: a GObject
// reference, a GError, a GList (its cells, or its cells and the objects they hold) and a
// GLib-allocated string. Each is a unique_ptr whose deleter is the matching free.

#include <glib-object.h>

#include <memory>

namespace tavik::glib {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

// Takes a reference we already own (what a `_new` function returns).
template <class T>
GObjectPtr<T> adopt_gobject(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of our own to an object we only borrow.
template <class T>
GObjectPtr<T> retain_gobject(T* object) {
  if (object != nullptr) g_object_ref(object);
  return GObjectPtr<T>(object);
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ListFree {
  void operator()(GList* list) const { g_list_free(list); }
};
// The list's cells only; the items are borrowed.
using GListPtr = std::unique_ptr<GList, ListFree>;

struct ObjectListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
// The list's cells and a reference to each GObject item.
using GObjectListPtr = std::unique_ptr<GList, ObjectListFree>;

struct Free {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, Free>;

}  // namespace tavik::glib
