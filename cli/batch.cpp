#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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

uint64_t BatchMemory(unsigned threads) {
  uint64_t room = UINT64_MAX;
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    unsigned long long kib = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1) {
      room = static_cast<uint64_t>(kib) * 1024;
      break;
    }
  }
  // Under a limit of the address space or the data segment, what is left of it.
  const long page = ::sysconf(_SC_PAGESIZE);
  unsigned long long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const uint64_t used = static_cast<uint64_t>(pages) * static_cast<uint64_t>(std::max(page, 1L));
  // The threads' stacks take address space of their own.
  rlimit stack{};
  const uint64_t stack_bytes =
      ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
          ? static_cast<uint64_t>(stack.rlim_cur)
          : uint64_t{8} << 20;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
    const auto cap = static_cast<uint64_t>(limit.rlim_cur);
    const uint64_t taken = used + (resource == RLIMIT_AS ? threads * stack_bytes : 0);
    room = std::min(room, cap > taken ? cap - taken : 0);
  }
  return room / 4 * 3;
}

namespace {

// The memory the files of a batch share; files are let in in their order, each once its need fits
// beside the needs of those at work, or alone.
class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes) : free_(bytes), total_(bytes) {}

  // Waits until file index (the next in order) fits, and holds its bytes.
  void Reserve(std::size_t index, uint64_t bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ == index && (bytes <= free_ || free_ == total_); });
    const uint64_t taken = std::min(bytes, free_);
    free_ -= taken;
    held_[index] = taken;
    ++next_;
    lock.unlock();
    changed_.notify_all();
  }
  void Release(std::size_t index) {
    {
      const std::lock_guard lock(mutex_);
      const auto held = held_.find(index);
      if (held == held_.end()) return;
      free_ += held->second;
      held_.erase(held);
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t free_;
  uint64_t total_;
  std::map<std::size_t, uint64_t> held_;
  std::size_t next_ = 0;
};

// The length of the file a batch's input names, for its memory need.
std::optional<uint64_t> InputLength(const std::string& name) {
  if (name == "-") return std::nullopt;
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(name, error);
  return error ? uint64_t{0} : static_cast<uint64_t>(length);
}

}  // namespace

int RunBatch(const std::vector<std::string>& names, unsigned jobs, const BatchShares& shares,
             const std::function<FileReport(const std::string&)>& work) {
  int worst = kExitOk;
  ThreadBudget own_threads(ThreadBudget::Cores());
  ThreadBudget& threads = shares.threads ? *shares.threads : own_threads;
  const auto wanted = static_cast<unsigned>(std::min<std::size_t>(JobCount(jobs), names.size()));
  // One file at a time is handled on this thread, which leaves every thread of the budget to the
  // file's pictures.
  const unsigned workers = wanted > 1 ? threads.Take(wanted) : 0;
  if (workers <= 1) {
    threads.Give(workers);
    for (const std::string& name : names) {
      FileReport report = Guarded(work, name);
      Print(report, worst);
    }
  } else {
    std::optional<MemoryBudget> memory;
    if (shares.memory) {
      // Under a limit of the address space each thread's own arena of the allocator would hold
      // 64 MiB of it that the budget does not see: the threads share one.
      rlimit limit{};
      if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        ::mallopt(M_ARENA_MAX, 1);
      }
      memory.emplace(BatchMemory(workers));
    }
    std::vector<std::optional<FileReport>> reports(names.size());
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> started;
    std::vector<std::size_t> finished;  // workers that have run out of files
    started.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) {
      try {
        started.emplace_back([&, t] {
          for (std::size_t i = next++; i < names.size(); i = next++) {
            if (memory) memory->Reserve(i, shares.memory(InputLength(names[i])));
            FileReport report = Guarded(work, names[i]);
            if (memory) memory->Release(i);
            {
              const std::lock_guard lock(mutex);
              reports[i] = std::move(report);
            }
            done.notify_all();
          }
          {
            const std::lock_guard lock(mutex);
            finished.push_back(t);
          }
          done.notify_all();
        });
      } catch (const std::system_error&) {
        // No thread to be had: the others share the files.
        threads.Give(workers - t);
        break;
      }
    }
    if (started.empty()) {
      for (std::size_t i = next++; i < names.size(); i = next++) {
        reports[i] = Guarded(work, names[i]);
      }
    }
    // A worker out of files goes back to the budget once it has ended, for the pictures still
    // being drawn.
    auto end_finished = [&](std::unique_lock<std::mutex>& lock) {
      while (!finished.empty()) {
        const std::size_t t = finished.back();
        finished.pop_back();
        lock.unlock();
        started[t].join();
        threads.Give(1);
        lock.lock();
      }
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::unique_lock lock(mutex);
      for (;;) {
        end_finished(lock);
        if (reports[i].has_value()) break;
        done.wait(lock, [&] { return reports[i].has_value() || !finished.empty(); });
      }
      FileReport report = std::move(*reports[i]);
      reports[i].reset();
      lock.unlock();
      Print(report, worst);
    }
    for (std::thread& worker : started) {
      if (!worker.joinable()) continue;
      worker.join();
      threads.Give(1);
    }
  }
  if (!FinishStdout()) worst = std::max(worst, kExitRefused);
  return worst;
}

}  // namespace quillmere::cli
