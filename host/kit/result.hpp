// The one shape of a host operation that can fail: its value, or the message that tells the user
// what went wrong and what to do. Result<> is the same without a value. Marked [[nodiscard]], so
// a failure is never dropped unread; a failure is made only on purpose, as an Error.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace host {

// Why an operation failed, as the user reads it.
struct Error {
  std::string message;
};

template <typename T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value of a success (std::bad_variant_access on a failure).
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  // The message of a failure (std::bad_variant_access on a success).
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;  // success: `return {};`
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // The message of a failure (std::bad_optional_access on a success).
  const std::string& error() const { return error_.value().message; }

 private:
  std::optional<Error> error_;
};

}  // namespace host
