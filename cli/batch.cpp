#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace quillmere::cli {

namespace {

// Set once a write to stdout failed; written by the printing thread only.
bool stdout_failed = false;

void ReportStdoutFailure(int error_number) {
  if (stdout_failed) return;
  stdout_failed = true;
  std::fprintf(stderr, "quillmere-cli: cannot write to standard output: %s\n",
               std::strerror(error_number));
}

void WriteStderr(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

FileReport Guarded(const std::function<FileReport(const std::string&)>& work,
                   const std::string& name) {
  try {
    return work(name);
  } catch (const std::bad_alloc&) {
    FileReport report;
    report.Fail(name, "out of memory; nothing was written for this file");
    return report;
  } catch (const std::exception& failure) {
    FileReport report;
    report.Fail(name, std::string(failure.what()) + "; nothing was written for this file");
    return report;
  } catch (...) {
    FileReport report;
    report.Fail(name, "an unexpected failure; nothing was written for this file");
    return report;
  }
}

void Print(FileReport& report, int& worst) {
  if (!report.out.empty()) {
    WriteStdout(report.out);
    // The messages follow the output they belong to.
    if (std::fflush(stdout) != 0) ReportStdoutFailure(errno);
  }
  WriteStderr(report.err);
  worst = std::max(worst, report.exit_code);
  report = FileReport();
}

}  // namespace

void FileReport::Fail(std::string_view name, std::string_view text, int code) {
  err.append(name);
  err += ": ";
  err.append(text);
  err += '\n';
  exit_code = std::max(exit_code, code);
}

bool WriteStdout(std::string_view text) {
  if (text.empty()) return !stdout_failed;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) ReportStdoutFailure(errno);
  return !stdout_failed;
}

bool FinishStdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) ReportStdoutFailure(errno);
  return !stdout_failed;
}

unsigned JobCount(unsigned jobs) {
  if (jobs > 0) return jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

int RunBatch(const std::vector<std::string>& names, unsigned jobs,
             const std::function<FileReport(const std::string&)>& work) {
  int worst = kExitOk;
  const std::size_t threads = std::min<std::size_t>(JobCount(jobs), names.size());
  if (threads <= 1) {
    for (const std::string& name : names) {
      FileReport report = Guarded(work, name);
      Print(report, worst);
    }
  } else {
    std::vector<std::optional<FileReport>> reports(names.size());
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (std::size_t i = next++; i < names.size(); i = next++) {
          FileReport report = Guarded(work, names[i]);
          {
            const std::lock_guard lock(mutex);
            reports[i] = std::move(report);
          }
          done.notify_all();
        }
      });
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return reports[i].has_value(); });
      FileReport report = std::move(*reports[i]);
      reports[i].reset();
      lock.unlock();
      Print(report, worst);
    }
  }
  if (!FinishStdout()) worst = std::max(worst, kExitRefused);
  return worst;
}

}  // namespace quillmere::cli
