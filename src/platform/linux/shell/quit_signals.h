#pragma once
// SIGINT and SIGTERM end the program the way the close of its last window does: they
// only ask the event loop to end, and the shell then shuts down in order. GLib turns each
// signal into a source of the default main context, so nothing runs inside the signal
// handler but GLib's own wake-up.

#include <glib.h>

#include <functional>
#include <vector>

namespace tavik::shell {

class QuitSignals {
 public:
  // `quit` runs on the thread that iterates the default main context.
  explicit QuitSignals(std::function<void()> quit);
  // Gives the signals back their default action.
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  static gboolean on_signal(gpointer self);

  std::function<void()> quit_;
  std::vector<guint> sources_;
};

}  // namespace tavik::shell
