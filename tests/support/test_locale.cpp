#include "support/test_locale.h"

#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace quillmere::fixture {

namespace {

// Runs a program with arguments and waits for it; its exit status, or -1 when it did not run.
int Run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // localedef speaks of what it does; the test's output has no use for it.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TestLocale::TestLocale(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) {
    why_ = "a locale name with its character set is needed: " + name;
    return;
  }
  const std::string language = name.substr(0, dot);
  const std::string charset = name.substr(dot + 1);
  // localedef exits with 1 after warnings about the sources, having made the locale all the same.
  const int status = Run({"localedef", "-i", language, "-f", charset, folder_.path() + "/" + name});
  if (status != 0 && status != 1) {
    why_ = "localedef could not make " + name + " (the package locales has its sources)";
    return;
  }
  if (const char* locpath = std::getenv("LOCPATH")) previous_locpath_ = locpath;
  previous_locale_ = std::setlocale(LC_ALL, nullptr);
  ::setenv("LOCPATH", folder_.path().c_str(), 1);
  if (std::setlocale(LC_ALL, name.c_str()) == nullptr) {
    why_ = "the C library does not take the locale " + name;
    std::setlocale(LC_ALL, previous_locale_.c_str());
  }
}

TestLocale::~TestLocale() {
  if (previous_locale_.empty()) return;
  if (previous_locpath_)
    ::setenv("LOCPATH", previous_locpath_->c_str(), 1);
  else
    ::unsetenv("LOCPATH");
  std::setlocale(LC_ALL, previous_locale_.c_str());
}

}  // namespace quillmere::fixture
