/*
 * Hashes a stage file's bytes in chunks, on a worker thread where one can be started. The worker
 * writes id_ and Get reads it after the join, so the join is what hands the result over. stop_
 * carries the destructor's request the other way.
 */
#include "journal/content_id_task.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <system_error>
#include <vector>

namespace quillmere {

std::optional<ContentId> ContentIdOfBytes(StageBytes& bytes, const std::atomic<bool>* stop) {
  if (const uint8_t* data = bytes.data()) {
    return ContentIdOf(std::span<const uint8_t>(data, static_cast<std::size_t>(bytes.size())));
  }
  try {
    ContentHasher hasher;
    // A chunk is at most 1 MiB, so 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB, with stop polled
    // before each.
    std::vector<uint8_t> chunk(
        static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), uint64_t{1} << 20)));
    for (uint64_t at = 0; at < bytes.size();) {
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) return std::nullopt;
      const auto count =
          static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), bytes.size() - at));
      const std::span<uint8_t> piece(chunk.data(), count);
      if (!bytes.Read(at, piece)) return std::nullopt;
      hasher.Update(piece);
      at += count;
    }
    return ContentId{hasher.Finish(), hasher.size()};
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

ContentIdTask::ContentIdTask(StageBytes& bytes) : bytes_(bytes) {
  try {
    thread_ = std::thread([this] { id_ = ContentIdOfBytes(bytes_, &stop_); });
  } catch (const std::system_error&) {
    // Hashed by Get, in the caller's thread.
  }
}

ContentIdTask::~ContentIdTask() {
  if (!done_) stop_ = true;
  // A std::thread destroyed while joinable ends the process, so the join is needed even after a
  // stop.
  if (thread_.joinable()) thread_.join();
}

std::optional<ContentId> ContentIdTask::Get() {
  if (!done_) {
    if (thread_.joinable()) {
      thread_.join();
    } else {
      id_ = ContentIdOfBytes(bytes_);
    }
    done_ = true;
  }
  return id_;
}

}  // namespace quillmere
