// The outcome of an operation of the core that can fail: its value, or an error whose message says
// what failed and where. Every function that can fail returns one, and [[nodiscard]] makes its
// callers look at it.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quillmere {

// A failure: the message a user is shown (UTF-8, no "\n").
struct Error {
  std::string message;
};

// The value of a successful operation, or its error (by default an Error; a custom error type has a
// message member too).
template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // The value; only when has_value().
  T& value() & { return Get(); }
  const T& value() const& { return Get(); }
  T&& value() && { return std::move(Get()); }
  T& operator*() & { return Get(); }
  const T& operator*() const& { return Get(); }
  T&& operator*() && { return std::move(Get()); }
  T* operator->() { return &Get(); }
  const T* operator->() const { return &Get(); }

  // The error; only when !has_value().
  const E& error() const& {
    assert(!has_value());
    return std::get<1>(state_);
  }
  // The error's message; empty when the operation succeeded.
  const std::string& message() const {
    static const std::string kNone;
    return has_value() ? kNone : std::get<1>(state_).message;
  }

 private:
  T& Get() {
    assert(has_value());
    return std::get<0>(state_);
  }
  const T& Get() const {
    assert(has_value());
    return std::get<0>(state_);
  }

  std::variant<T, E> state_;
};

// The outcome of an operation without a value: success, or its error.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;  // success
  Result(E error) : error_(std::move(error)) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }

  const E& error() const {
    assert(error_.has_value());
    return *error_;
  }
  const std::string& message() const {
    static const std::string kNone;
    return error_ ? error_->message : kNone;
  }

 private:
  std::optional<E> error_;
};

using Status = Result<void>;

}  // namespace quillmere
