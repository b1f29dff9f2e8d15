#include "journal/journal.h"

#include "document/text_format.h"
#include "journal/hashes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillmere {

namespace {

constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kCompactSuffix = ".compact";
// A record buffer larger than this is given back after its record is written.
constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;
// How long a thread that finds nothing to do looks again before it sleeps: long enough to stay
// awake through a burst of records (a paste, a drag's step), short next to a user's keystrokes.
constexpr auto kSpinBeforeSleeping = std::chrono::microseconds(50);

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

// Writes the pieces one after the other from offset at; the bytes written before a failure are
// in done.
bool WritePieces(int fd, std::span<const std::span<const uint8_t>> pieces, uint64_t at,
                 uint64_t& done, int& error_number) {
  done = 0;
  uint64_t total = 0;
  for (const std::span<const uint8_t> piece : pieces) total += piece.size();
  while (done < total) {
    iovec vectors[4];
    int count = 0;
    uint64_t skip = done;
    for (const std::span<const uint8_t> piece : pieces) {
      if (skip >= piece.size()) {
        skip -= piece.size();
        continue;
      }
      vectors[count].iov_base = const_cast<uint8_t*>(piece.data() + skip);
      vectors[count].iov_len = piece.size() - skip;
      skip = 0;
      if (++count == 4) break;
    }
    const ssize_t n = ::pwritev(fd, vectors, count, static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
      return false;
    }
    if (n == 0) {
      error_number = EIO;
      return false;
    }
    done += static_cast<uint64_t>(n);
  }
  return true;
}

// How many bytes the whole records among the first count bytes of first and second (taken as
// one) take, and how many records they are.
std::pair<uint64_t, uint64_t> WholeRecords(std::span<const uint8_t> first,
                                           std::span<const uint8_t> second, uint64_t count) {
  auto byte = [&](uint64_t at) {
    return at < first.size() ? first[at] : second[at - first.size()];
  };
  uint64_t at = 0;
  uint64_t records = 0;
  const uint64_t size = first.size() + second.size();
  while (at + kRecordPrefixBytes <= size) {
    const uint64_t end = at + kRecordPrefixBytes + kRecordSuffixBytes +
                         RecordLength(byte(at), byte(at + 1), byte(at + 2), byte(at + 3));
    if (end > count) break;
    at = end;
    ++records;
  }
  return {at, records};
}

// One step of a wait that spins.
void Relax() {
#if defined(__x86_64__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until done() holds or the spin's time is up; whether it holds. done() is looked at only
// every few hundred cycles: each look takes the other thread's cache line from it, and a burst
// of records would pay for that at every put.
template <typename Done>
bool SpinUntil(const Done& done) {
  const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleeping;
  for (;;) {
    for (int look = 0; look < 8; ++look) {
      if (done()) return true;
      for (int i = 0; i < 16; ++i) Relax();
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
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

int64_t CoarseNowNs() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return SystemNowNs();
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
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
  if (!options.now_ns) options.now_ns = CoarseNowNs;
  std::unique_ptr<Journal> journal(new Journal(folder, JournalHeader{}, std::move(options)));
  journal->header_ = journal->HeaderFor(path, bytes, *facts);
  journal->compact_at_ = journal->ThresholdFor(0);
  return journal;
}

Journal::Journal(const JournalFolder& folder, JournalHeader header, JournalOptions options)
    : folder_(folder),
      options_(std::move(options)),
      header_(std::move(header)),
      ring_(options_.ring_bytes) {
  write_thread_ = std::thread([this] { WriteLoop(); });
  sync_thread_ = std::thread([this] { SyncLoop(); });
  compact_thread_ = std::thread([this] { CompactLoop(); });
}

Journal::~Journal() {
  WaitWritten();
  writer_stop_.store(true, std::memory_order_seq_cst);
  writer_parked_.store(0, std::memory_order_seq_cst);
  writer_parked_.notify_one();
  write_thread_.join();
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

bool Journal::CreateFileLocked(std::span<const uint8_t> first, std::span<const uint8_t> second) {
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
  std::vector<uint8_t> header;
  AppendHeader(header, header_);
  const std::span<const uint8_t> pieces[] = {header, first, second};
  int error_number = 0;
  uint64_t done = 0;
  const bool whole = WritePieces(fd, pieces, 0, done, error_number);
  // A failure within the records keeps the file with the whole records before it.
  const auto [kept, records] =
      WholeRecords(first, second, std::max(done, uint64_t{header.size()}) - header.size());
  if (!whole && (done < header.size() || records == 0)) {
    ::unlinkat(folder_.fd(), name.c_str(), 0);
    ::close(fd);
    FailLocked(MakeJournalError(JournalErrorKind::kCannotWrite, folder_.File(name), error_number),
               true);
    return false;
  }
  fd_ = fd;
  name_ = name;
  ++file_id_;
  written_ = header.size() + kept;
  synced_ = 0;
  folder_sync_ = true;
  changes_ += records;
  if (!whole) {
    if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    }
    FailLocked(MakeJournalError(JournalErrorKind::kCannotWrite, folder_.File(name), error_number),
               true);
  }
  return true;
}

void Journal::Append(const StageChange& change, JournalAction action) {
  // The record's time is left to the writer thread, which reads the clock once for all the
  // records it takes.
  const std::size_t bound = RecordBound(change);
  if (uint8_t* room = ring_.TryReserve(bound)) {
    ring_.Commit(EncodeUnsealedRecord(room, action, 0, appended_++, change));
    WakeWriter();
    ring_.PrefetchAhead();
    return;
  }
  record_.resize(bound);
  record_.resize(EncodeUnsealedRecord(record_.data(), action, 0, appended_++, change));
  if (record_.size() <= ring_.capacity()) {
    if (!ring_.TryPut(record_)) {
      // The ring is full: the writer thread is behind by a ring's worth, and makes room soon.
      const uint64_t room_at = ring_.put_end() + record_.size() - ring_.capacity();
      WaitTaken(room_at);
      ring_.TryPut(record_);
    }
    WakeWriter();
  } else {
    // Larger than the ring: written here, after the records before it.
    WaitWritten();
    SealRecord(record_, {}, options_.now_ns());
    bool compact = false;
    {
      std::lock_guard lock(mutex_);
      compact = WriteRecordsLocked(record_, {});
    }
    sync_wake_.notify_one();
    if (compact) compact_wake_.notify_one();
  }
  if (record_.capacity() > kKeptBufferBytes) std::vector<uint8_t>().swap(record_);
}

bool Journal::WriteRecordsLocked(std::span<const uint8_t> first, std::span<const uint8_t> second) {
  if (dropping_) return false;
  if (fd_ < 0) {
    if (!CreateFileLocked(first, second)) return false;
  } else {
    const std::span<const uint8_t> pieces[] = {first, second};
    int error_number = 0;
    uint64_t done = 0;
    if (!WritePieces(fd_, pieces, written_, done, error_number)) {
      // The whole records written stay; whatever part of the failing record was written is cut
      // off again, so the file ends with a whole record (and were the cut to fail, a reader drops
      // the torn record).
      const auto [kept, records] = WholeRecords(first, second, done);
      written_ += kept;
      changes_ += records;
      if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
      }
      FailLocked(
          MakeJournalError(JournalErrorKind::kCannotWrite, folder_.File(name_), error_number),
          true);
      return false;
    }
    if (shadow_fd_ >= 0 && !shadow_failed_) {
      int shadow_error = 0;
      uint64_t shadow_done = 0;
      if (WritePieces(shadow_fd_, pieces, shadow_written_, shadow_done, shadow_error)) {
        shadow_written_ += done;
      } else {
        shadow_failed_ = true;
      }
    }
    written_ += done;
    changes_ += WholeRecords(first, second, done).second;
  }
  const bool compact = written_ > compact_at_ && !compacting_ && !compact_requested_;
  if (compact) compact_requested_ = true;
  return compact;
}

void Journal::WakeWriter() {
  // Sequentially consistent, after the ring's put: either the writer thread sees the record
  // before it sleeps, or this sees it asleep.
  if (writer_parked_.load(std::memory_order_seq_cst) != 0) {
    writer_parked_.store(0, std::memory_order_seq_cst);
    writer_parked_.notify_one();
  }
}

void Journal::WakeCaller() const {
  if (caller_parked_.load(std::memory_order_seq_cst) != 0) {
    caller_parked_.store(0, std::memory_order_seq_cst);
    caller_parked_.notify_all();
  }
}

void Journal::WaitTaken(uint64_t end) const {
  auto done = [&] { return ring_.taken() >= end; };
  if (SpinUntil(done)) return;
  for (;;) {
    caller_parked_.store(1, std::memory_order_seq_cst);
    if (done()) {
      caller_parked_.store(0, std::memory_order_relaxed);
      return;
    }
    caller_parked_.wait(1, std::memory_order_seq_cst);
  }
}

void Journal::WaitWritten() const { WaitTaken(ring_.put_end()); }

bool Journal::writer_parked() const { return writer_parked_.load(std::memory_order_seq_cst) != 0; }

void Journal::WriteLoop() {
  for (;;) {
    if (ring_.HasPending()) {
      WritePending();
      continue;
    }
    if (writer_stop_.load(std::memory_order_seq_cst)) break;
    if (SpinUntil([this] { return ring_.HasPending(); })) continue;
    writer_parked_.store(1, std::memory_order_seq_cst);
    if (ring_.HasPending() || writer_stop_.load(std::memory_order_seq_cst)) {
      writer_parked_.store(0, std::memory_order_relaxed);
      continue;
    }
    writer_parked_.wait(1, std::memory_order_seq_cst);
  }
}

void Journal::WritePending() {
  if (options_.before_write) options_.before_write();
  const JournalRing::Pending pending = ring_.Peek();
  const int64_t now = options_.now_ns();
  // Every record is put whole, so the pending bytes are whole records: each is sealed in place.
  for (uint64_t at = ring_.taken(), end = at + pending.size(); at < end;) {
    const uint64_t size =
        kRecordPrefixBytes + kRecordSuffixBytes +
        RecordLength(ring_.At(at), ring_.At(at + 1), ring_.At(at + 2), ring_.At(at + 3));
    const std::size_t offset = static_cast<std::size_t>(at - ring_.taken());
    if (offset + size <= pending.first.size()) {
      SealRecord(pending.first.subspan(offset, size), {}, now);
    } else if (offset >= pending.first.size()) {
      SealRecord(pending.second.subspan(offset - pending.first.size(), size), {}, now);
    } else {
      SealRecord(pending.first.subspan(offset),
                 pending.second.subspan(0, size - (pending.first.size() - offset)), now);
    }
    at += size;
  }
  bool compact = false;
  {
    std::lock_guard lock(mutex_);
    compact = WriteRecordsLocked(pending.first, pending.second);
  }
  ring_.Take(pending.size());
  WakeCaller();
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
  WaitWritten();
  appended_ = 0;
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
  WaitWritten();
  appended_ = 0;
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
  WaitWritten();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] {
    return !syncing_ && !folder_sync_ && !compacting_ && !compact_requested_ &&
           (fd_ < 0 || synced_ >= written_);
  });
}

std::string Journal::file_path() const {
  WaitWritten();
  std::lock_guard lock(mutex_);
  return fd_ < 0 ? std::string() : folder_.File(name_);
}

uint64_t Journal::size() const {
  WaitWritten();
  std::lock_guard lock(mutex_);
  return written_;
}

uint64_t Journal::changes() const {
  WaitWritten();
  std::lock_guard lock(mutex_);
  return changes_;
}

uint64_t Journal::compactions() const {
  std::lock_guard lock(mutex_);
  return compactions_;
}

std::size_t Journal::memory_bytes() const {
  std::lock_guard lock(mutex_);
  return sizeof(*this) + record_.capacity() + ring_.capacity() + header_.stage_path.capacity() +
         name_.capacity();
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
