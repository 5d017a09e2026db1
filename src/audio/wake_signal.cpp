/*
 * Wraps a non-blocking, close-on-exec eventfd: notify adds one to its counter, making the
 * descriptor readable, and clear reads the counter back to zero. A move hands the descriptor over
 * and leaves -1 behind, which the destructor skips.
 */
#include "audio/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace tavik::audio {

Result<WakeSignal> WakeSignal::make() {
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return make_error(std::string("cannot make a wake-up signal: ") + std::strerror(errno));
  return WakeSignal(fd);
}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) ::close(fd_);
}

WakeSignal::WakeSignal(WakeSignal&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WakeSignal& WakeSignal::operator=(WakeSignal&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void WakeSignal::notify() const {
  const std::uint64_t one = 1;
  // A full counter (EAGAIN) is still readable, which is all a wake-up needs.
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

void WakeSignal::clear() const {
  std::uint64_t count = 0;
  // On a zero counter the non-blocking read fails with EAGAIN and changes nothing.
  [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

}  // namespace tavik::audio
