// A result's error message, or std::nullopt for a success: tests compare it with the message they
// expect, and a failing comparison prints it.
#pragma once

#include "document/result.h"

#include <optional>
#include <string>

namespace quillmere::fixture {

template <typename R>
std::optional<std::string> ErrorOf(const R& result) {
  if (result) return std::nullopt;
  return result.message();
}

}  // namespace quillmere::fixture
