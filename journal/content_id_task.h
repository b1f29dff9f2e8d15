// The ContentId of a stage file as it is opened, hashed on a thread of its own while the file is
// read and decoded beside it, so the window's journal has it without a second pass after the read.
#pragma once

#include "document/stage_bytes.h"
#include "journal/hashes.h"

#include <atomic>
#include <optional>
#include <thread>

namespace quillmere {

// The ContentId of bytes, read again piece by piece (or taken whole when they are in memory);
// std::nullopt when a read fails, memory runs out, or stop becomes true on the way.
std::optional<ContentId> ContentIdOfBytes(StageBytes& bytes,
                                          const std::atomic<bool>* stop = nullptr);

class ContentIdTask {
 public:
  // Starts hashing bytes, which must outlive the task; where no thread can be started, Get hashes
  // them itself.
  explicit ContentIdTask(StageBytes& bytes);
  // Stops the hashing, when Get was not called, and waits for its thread.
  ~ContentIdTask();
  ContentIdTask(const ContentIdTask&) = delete;
  ContentIdTask& operator=(const ContentIdTask&) = delete;

  // The bytes' ContentId, waiting for the hashing to end; what ContentIdOfBytes gives.
  std::optional<ContentId> Get();

 private:
  StageBytes& bytes_;
  std::atomic<bool> stop_{false};
  std::optional<ContentId> id_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace quillmere
