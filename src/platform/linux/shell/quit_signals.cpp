#include "platform/linux/shell/quit_signals.h"

#include <glib-unix.h>

#include <csignal>

namespace tavik::shell {

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
  for (const int signal : {SIGINT, SIGTERM}) sources_.push_back(g_unix_signal_add(signal, &QuitSignals::on_signal, this));
}

QuitSignals::~QuitSignals() {
  for (const guint source : sources_) g_source_remove(source);
}

gboolean QuitSignals::on_signal(gpointer self) {
  auto* signals = static_cast<QuitSignals*>(self);
  if (signals->quit_) signals->quit_();
  // Kept: a second signal before the loop has ended changes nothing.
  return G_SOURCE_CONTINUE;
}

}  // namespace tavik::shell
