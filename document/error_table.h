// The form of the tables that put errors into words, one per language: an entry per kind, in the
// order of ErrorKind, so a kind is looked up by its number and a missing one fails the build.
#pragma once

#include "document/error.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace quillmere::error_words {

using Words = std::string (*)(const Error& error);

struct Entry {
  ErrorKind kind;
  Words words;
};

template <std::size_t N>
constexpr bool InKindOrder(const std::array<Entry, N>& table) {
  if (N != static_cast<std::size_t>(kErrorKinds)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].kind) != i) return false;
  }
  return true;
}

// A limit of bytes as "256 MiB" when it is a whole number of MiB, else as a number of bytes.
std::string BytesLimitText(uint64_t bytes);

// A number of bytes in MiB to one decimal, rounded as printf's "%.1f" rounds ("4096.0"), with a
// point whatever the locale's decimal sign. For numbers below 2^60.
std::string MebibytesText(uint64_t bytes);

// Names joined by ", ", as lists of collections and fields are written.
std::string NameList(const std::vector<std::string>& names);

// The first eight codes joined by ", ", and ", ..." after them when there are more.
std::string CodeList(const std::vector<std::string>& codes);

}  // namespace quillmere::error_words
