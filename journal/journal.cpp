#include "journal/journal.h"

#include "document/text_format.h"
#include "journal/hashes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

namespace {

constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kCompactSuffix = ".compact";
// A record buffer larger than this is given back after its record is written.
constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;

bool WriteAll(int fd, std::span<const uint8_t> bytes, uint64_t at, int& error_number) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int SyncData(int fd) {
  int result;
  do {
    result = ::fdatasync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// Copies bytes [from, to) of one file to the end of another.
bool CopyRange(int from_fd, uint64_t from, uint64_t to, int to_fd, uint64_t at, int& error_number) {
  std::vector<uint8_t> chunk;
  while (from < to) {
    chunk.resize(static_cast<std::size_t>(std::min<uint64_t>(to - from, 1 << 20)));
    const ssize_t n = ::pread(from_fd, chunk.data(), chunk.size(), static_cast<off_t>(from));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_number = n < 0 ? errno : EIO;
      return false;
    }
    chunk.resize(static_cast<std::size_t>(n));
    if (!WriteAll(to_fd, chunk, at, error_number)) return false;
    from += static_cast<uint64_t>(n);
    at += static_cast<uint64_t>(n);
  }
  return true;
}

std::string Hex(uint64_t value, int digits) {
  return Format("%0*llx", digits, static_cast<unsigned long long>(value));
}

}  // namespace

int64_t SystemNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string JournalNamePrefix(const std::string& real_path) {
  return Hex(ContentHash(std::span<const uint8_t>(
                 reinterpret_cast<const uint8_t*>(real_path.data()), real_path.size())),
             16) +
         "-";
}

std::string JournalFileName(const std::string& real_path, uint64_t stage_hash, uint32_t tag) {
  return JournalNamePrefix(real_path) + Hex(stage_hash, 16) + "-" + Hex(tag, 8) +
         std::string(kJournalSuffix);
}

std::string RealPathOf(const std::string& path) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string result(real);
    std::free(real);
    return result;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

Result<std::unique_ptr<Journal>, JournalError> Journal::Start(const JournalFolder& folder,
                                                              const std::string& path,
                                                              std::span<const uint8_t> bytes,
                                                              const Stage& stage,
                                                              JournalOptions options) {
  return Start(folder, path, ContentIdOf(bytes), stage, std::move(options));
}

Result<std::unique_ptr<Journal>, JournalError> Journal::Start(const JournalFolder& folder,
                                                              const std::string& path,
                                                              ContentId bytes, const Stage& stage,
                                                              JournalOptions options) {
  const std::optional<StageFacts> facts = FactsOf(stage);
  if (!facts) return MakeJournalError(JournalErrorKind::kNoStage, path);
  if (!options.now_ns) options.now_ns = SystemNowNs;
  std::unique_ptr<Journal> journal(new Journal(folder, JournalHeader{}, std::move(options)));
  journal->header_ = journal->HeaderFor(path, bytes, *facts);
  journal->compact_at_ = journal->ThresholdFor(0);
  return journal;
}

Journal::Journal(const JournalFolder& folder, JournalHeader header, JournalOptions options)
    : folder_(folder), options_(std::move(options)), header_(std::move(header)) {
  sync_thread_ = std::thread([this] { SyncLoop(); });
  compact_thread_ = std::thread([this] { CompactLoop(); });
}

Journal::~Journal() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  compact_wake_.notify_all();
  sync_wake_.notify_all();
  compact_thread_.join();
  sync_thread_.join();
  std::lock_guard lock(mutex_);
  if (shadow_fd_ >= 0) ::close(shadow_fd_);
  if (fd_ >= 0) ::close(fd_);
}

JournalHeader Journal::HeaderFor(const std::string& path, ContentId bytes,
                                 const StageFacts& facts) const {
  JournalHeader header;
  header.stage_path = RealPathOf(path);
  header.stage_hash = bytes.hash;
  header.stage_size = bytes.size;
  header.opened_ns = options_.now_ns();
  header.facts = facts;
  return header;
}

uint64_t Journal::ThresholdFor(uint64_t compacted_bytes) const {
  return std::max(
      {options_.compact_floor_bytes, 2 * header_.facts.decoded_bytes, 2 * compacted_bytes});
}

void Journal::FailLocked(JournalError error, bool stop_appending) {
  if (stop_appending) dropping_ = true;
  errors_.push_back(std::move(error));
  if (notify_) notify_();
}

bool Journal::CreateFileLocked(std::span<const uint8_t> first_record) {
  std::random_device random;
  int fd = -1;
  std::string name;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    name = JournalFileName(header_.stage_path, header_.stage_hash, static_cast<uint32_t>(random()));
    fd = ::openat(folder_.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    FailLocked(MakeJournalError(JournalErrorKind::kCannotWrite, folder_.File(name), errno), true);
    return false;
  }
  // The lock tells a running editor's journal from one a crash left behind.
  ::flock(fd, LOCK_EX | LOCK_NB);
  std::vector<uint8_t> bytes;
  AppendHeader(bytes, header_);
  bytes.insert(bytes.end(), first_record.begin(), first_record.end());
  int error_number = 0;
  if (!WriteAll(fd, bytes, 0, error_number)) {
    ::unlinkat(folder_.fd(), name.c_str(), 0);
    ::close(fd);
    FailLocked(MakeJournalError(JournalErrorKind::kCannotWrite, folder_.File(name), error_number),
               true);
    return false;
  }
  fd_ = fd;
  name_ = name;
  ++file_id_;
  written_ = bytes.size();
  synced_ = 0;
  folder_sync_ = true;
  return true;
}

void Journal::Append(const StageChange& change, JournalAction action) {
  const int64_t now = options_.now_ns();
  std::unique_lock lock(mutex_);
  if (dropping_) return;
  buffer_.clear();
  AppendRecord(buffer_, action, now, changes_, change);
  if (fd_ < 0) {
    if (!CreateFileLocked(buffer_)) return;
  } else {
    int error_number = 0;
    if (!WriteAll(fd_, buffer_, written_, error_number)) {
      // Whatever part of the record was written is cut off again, so the file ends with a whole
      // record (and were the cut to fail, a reader drops the torn record).
      if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
      }
      FailLocked(
          MakeJournalError(JournalErrorKind::kCannotWrite, folder_.File(name_), error_number),
          true);
      return;
    }
    if (shadow_fd_ >= 0 && !shadow_failed_) {
      int shadow_error = 0;
      if (WriteAll(shadow_fd_, buffer_, shadow_written_, shadow_error)) {
        shadow_written_ += buffer_.size();
      } else {
        shadow_failed_ = true;
      }
    }
    written_ += buffer_.size();
  }
  ++changes_;
  if (buffer_.capacity() > kKeptBufferBytes) std::vector<uint8_t>().swap(buffer_);
  const bool compact = written_ > compact_at_ && !compacting_ && !compact_requested_;
  if (compact) compact_requested_ = true;
  lock.unlock();
  sync_wake_.notify_one();
  if (compact) compact_wake_.notify_one();
}

void Journal::CloseFileLocked(bool remove) {
  if (fd_ >= 0) {
    if (remove) ::unlinkat(folder_.fd(), name_.c_str(), 0);
    ::close(fd_);
    folder_sync_ = remove;
  }
  fd_ = -1;
  name_.clear();
  ++file_id_;
  written_ = 0;
  synced_ = 0;
  changes_ = 0;
}

void Journal::MarkSaved(const std::string& path, std::span<const uint8_t> bytes,
                        const Stage& stage) {
  MarkSaved(path, ContentIdOf(bytes), stage);
}

void Journal::MarkSaved(const std::string& path, ContentId bytes, const Stage& stage) {
  const std::optional<StageFacts> facts = FactsOf(stage);
  JournalHeader header = HeaderFor(path, bytes, facts.value_or(StageFacts{}));
  {
    std::lock_guard lock(mutex_);
    CloseFileLocked(true);
    header_ = std::move(header);
    compact_at_ = ThresholdFor(0);
    dropping_ = !facts.has_value();
    if (!facts) {
      FailLocked(MakeJournalError(JournalErrorKind::kNoStage, header_.stage_path), true);
    }
  }
  sync_wake_.notify_one();
}

void Journal::Discard() {
  {
    std::lock_guard lock(mutex_);
    CloseFileLocked(true);
  }
  sync_wake_.notify_one();
}

std::optional<JournalError> Journal::TakeError() {
  std::lock_guard lock(mutex_);
  if (errors_.empty()) return std::nullopt;
  JournalError error = std::move(errors_.front());
  errors_.pop_front();
  return error;
}

void Journal::SetErrorNotifier(std::function<void()> notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
}

void Journal::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] {
    return !syncing_ && !folder_sync_ && !compacting_ && !compact_requested_ &&
           (fd_ < 0 || synced_ >= written_);
  });
}

std::string Journal::file_path() const {
  std::lock_guard lock(mutex_);
  return fd_ < 0 ? std::string() : folder_.File(name_);
}

uint64_t Journal::size() const {
  std::lock_guard lock(mutex_);
  return written_;
}

uint64_t Journal::changes() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

uint64_t Journal::compactions() const {
  std::lock_guard lock(mutex_);
  return compactions_;
}

std::size_t Journal::memory_bytes() const {
  std::lock_guard lock(mutex_);
  return sizeof(*this) + buffer_.capacity() + header_.stage_path.capacity() + name_.capacity();
}

void Journal::SyncLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    sync_wake_.wait(lock,
                    [this] { return stop_ || folder_sync_ || (fd_ >= 0 && synced_ < written_); });
    const bool file_due = fd_ >= 0 && synced_ < written_;
    if (stop_ && !file_due && !folder_sync_) break;
    // The descriptor is duplicated so that it stays open while the lock is released: the caller
    // may close the file (a save) or a compaction may take its place meanwhile.
    const int fd = file_due ? ::dup(fd_) : -1;
    const uint64_t target = written_;
    const uint64_t file_id = file_id_;
    const bool folder = folder_sync_;
    folder_sync_ = false;
    syncing_ = true;
    const std::string name = name_;
    lock.unlock();
    int error_number = 0;
    if (fd >= 0) {
      error_number = SyncData(fd);
      ::close(fd);
    }
    if (folder) ::fsync(folder_.fd());
    lock.lock();
    syncing_ = false;
    if (file_due && file_id == file_id_) {
      if (error_number == 0) {
        synced_ = std::max(synced_, target);
      } else {
        // Nothing is retried: the file stays as written, and no more is appended to it.
        synced_ = written_;
        if (!dropping_) {
          FailLocked(
              MakeJournalError(JournalErrorKind::kCannotWrite, folder_.File(name), error_number),
              true);
        }
      }
    }
    idle_.notify_all();
  }
  idle_.notify_all();
}

void Journal::CompactLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    compact_wake_.wait(lock, [this] { return stop_ || compact_requested_; });
    if (stop_) break;
    compact_requested_ = false;
    compacting_ = true;
    lock.unlock();
    Compact();
    lock.lock();
    compacting_ = false;
    idle_.notify_all();
  }
  compact_requested_ = false;
  idle_.notify_all();
}

void Journal::Compact() {
  std::unique_lock lock(mutex_);
  if (fd_ < 0) return;
  const int fd = ::dup(fd_);
  const uint64_t end = written_;
  const uint64_t file_id = file_id_;
  const std::string name = name_;
  const JournalHeader header = header_;
  lock.unlock();
  if (fd < 0) return;

  // The net change of what is in the file now, as one record after the same header.
  std::optional<std::string> broken;
  int read_error = 0;
  ChangeFold fold(header.facts);
  {
    JournalReader reader(fd, end);
    if (!reader.ReadHeader()) broken = "header";
    JournalEntry entry;
    while (!broken && reader.Next(entry)) {
      const bool added =
          std::holds_alternative<NetChange>(entry.body)
              ? fold.Add(std::get<NetChange>(entry.body))
              : fold.Add(std::get<StageChange>(entry.body), entry.action, entry.time_ns);
      if (!added) broken = "record";
    }
    if (!broken && reader.end() != JournalEnd::kComplete) broken = reader.problem();
    read_error = reader.read_error();
  }
  // Kept open to copy the records that come meanwhile: the caller may close fd_ (a save).
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const reading{fd};
  auto fail = [&](int error_number) {
    lock.lock();
    // Tried again once the journal has doubled.
    compact_at_ = std::max(compact_at_, 2 * written_);
    if (file_id == file_id_ && !stop_) {
      FailLocked(
          MakeJournalError(JournalErrorKind::kCannotCompact, folder_.File(name), error_number),
          false);
    }
    lock.unlock();
  };
  if (broken) return fail(read_error != 0 ? read_error : EIO);
  std::vector<uint8_t> bytes;
  AppendHeader(bytes, header);
  AppendCompacted(bytes, options_.now_ns(), fold.Net());

  const std::string temp_name = name + std::string(kCompactSuffix);
  const int temp = ::openat(folder_.fd(), temp_name.c_str(),
                            O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (temp < 0) return fail(errno);
  ::flock(temp, LOCK_EX | LOCK_NB);
  auto discard = [&] {
    ::unlinkat(folder_.fd(), temp_name.c_str(), 0);
    ::close(temp);
  };
  int error_number = 0;
  if (!WriteAll(temp, bytes, 0, error_number) || (error_number = SyncData(temp)) != 0) {
    discard();
    return fail(error_number);
  }
  const uint64_t compacted_bytes = bytes.size();
  std::vector<uint8_t>().swap(bytes);

  // The records appended while the file was read follow the net change: copied without the lock
  // while many come, so the caller never waits for more than a short copy; the last of them under
  // it, and from then on every record goes to both files until the compacted one has taken the
  // journal's name.
  constexpr uint64_t kCopiedUnderLock = uint64_t{1} << 20;
  uint64_t copied = end;
  for (;;) {
    lock.lock();
    const uint64_t target = written_;
    const bool same = file_id == file_id_ && !stop_;
    lock.unlock();
    if (!same) return discard();
    if (target - copied <= kCopiedUnderLock) break;
    if (!CopyRange(fd, copied, target, temp, compacted_bytes + (copied - end), error_number)) {
      discard();
      return fail(error_number);
    }
    copied = target;
  }
  lock.lock();
  if (file_id != file_id_ || stop_) {
    lock.unlock();
    return discard();
  }
  if (!CopyRange(fd_, copied, written_, temp, compacted_bytes + (copied - end), error_number)) {
    lock.unlock();
    discard();
    return fail(error_number);
  }
  shadow_fd_ = temp;
  shadow_written_ = compacted_bytes + (written_ - end);
  shadow_failed_ = false;
  lock.unlock();

  // The compacted file takes the journal's name only once it is durable up to its last record,
  // so a power cut never finds fewer records under that name than were durable before.
  uint64_t synced_to = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    lock.lock();
    const uint64_t target = shadow_written_;
    lock.unlock();
    if (target == synced_to) break;
    error_number = SyncData(temp);
    if (error_number != 0) break;
    synced_to = target;
  }
  // A record appended after the last look is in flight, as any is until the next fdatasync.
  lock.lock();
  const bool take_over = error_number == 0 && !shadow_failed_ && file_id == file_id_ && !stop_;
  if (take_over && ::renameat(folder_.fd(), temp_name.c_str(), folder_.fd(), name_.c_str()) != 0) {
    error_number = errno;
  }
  if (!take_over || error_number != 0) {
    shadow_fd_ = -1;
    const bool same_file = file_id == file_id_;
    lock.unlock();
    discard();
    if (same_file && error_number != 0) fail(error_number);
    return;
  }
  ::close(fd_);
  fd_ = shadow_fd_;
  shadow_fd_ = -1;
  written_ = shadow_written_;
  synced_ = synced_to;
  ++file_id_;
  folder_sync_ = true;
  compact_at_ = ThresholdFor(compacted_bytes);
  ++compactions_;
  lock.unlock();
  sync_wake_.notify_one();
}

}  // namespace quillmere
