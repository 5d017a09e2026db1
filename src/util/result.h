#pragma once
// A value or an error: the shape every fallible operation of the core answers with. The
// error's text is for people; its code is for the few callers that act on the kind.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavik {

// Only the kinds some caller tells apart; every other failure is General.
enum class ErrorCode {
  General,
  NotFound,              // the thing asked for does not exist
  Unreadable,            // it exists but cannot be read
  Unparsable,            // it was read, but its contents make no sense
  DeviceNameUnreadable,  // an audio device whose name cannot be read
  Cancelled,             // given up because the program is quitting: says nothing of the thing asked
};

struct Error {
  std::string message;
  ErrorCode code = ErrorCode::General;
  // errno of the failed system call (0 for none), for callers that word the failure themselves.
  int os_error = 0;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return failure().message; }
  ErrorCode error_code() const { return failure().code; }
  const Error& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return failure().message; }
  ErrorCode error_code() const { return failure().code; }
  const Error& failure() const { return *error_; }

 private:
  std::optional<Error> error_;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }
inline Error make_error(ErrorCode code, std::string message) { return Error{std::move(message), code}; }

}  // namespace tavik
