// The outcome of an operation of the core that can fail: its value, or an error (error.h) that
// says what failed, as a kind and its facts. Every function that can fail returns one, and
// [[nodiscard]] makes its callers look at it.
#pragma once

#include "document/error.h"

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillmere {

// The value of a successful operation, or its error.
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
  // The error in English words (ErrorText); empty when the operation succeeded.
  std::string message() const { return has_value() ? std::string() : ErrorText(error()); }

  // As for std::expected: two results are equal when they hold equal values or equal errors, and a
  // result equals a value when it holds an equal value.
  friend bool operator==(const Result& a, const Result& b) {
    if (a.has_value() != b.has_value()) return false;
    return a.has_value() ? *a == *b : a.error() == b.error();
  }
  template <typename U>
  friend bool operator==(const Result& result,
                         const U& value) requires(!std::is_same_v<U, Result>) {
    return result.has_value() && *result == value;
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
  std::string message() const { return error_ ? ErrorText(*error_) : std::string(); }

 private:
  std::optional<E> error_;
};

using Status = Result<void>;

}  // namespace quillmere
