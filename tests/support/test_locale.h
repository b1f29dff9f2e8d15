// A locale of the C library for one test: generated into a temporary folder of its own (LOCPATH),
// so a test can run as a user whose locale is German or Japanese on a machine that has neither.
#pragma once

#include "support/stage_builder.h"

#include <optional>
#include <string>

namespace quillmere::fixture {

// While it lives, the process runs in the locale name ("de_DE.UTF-8"), made by localedef from the
// C library's locale sources; afterwards in the locale it had. ok() is false, and why() says why,
// where the locale cannot be made (no localedef or no sources): the test then skips.
class TestLocale {
 public:
  explicit TestLocale(const std::string& name);
  ~TestLocale();
  TestLocale(const TestLocale&) = delete;
  TestLocale& operator=(const TestLocale&) = delete;

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  TempDir folder_;
  std::string why_;
  std::string previous_locale_;
  std::optional<std::string> previous_locpath_;
};

}  // namespace quillmere::fixture
