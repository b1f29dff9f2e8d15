// A stage's array of records kept in blocks, so that inserting or removing a record in the middle
// moves the records of one block, not of the whole array. The interface is the part of
// std::vector's the program uses (index, iterate, append, insert, erase), so code reads a record
// array as it would read a vector.
//
// Layout: blocks of at most kBlockCapacity records (about 64 KiB) in order, and a table of the
// index of each block's first record. A record is found by a search of the table, or by a
// division while every block but the last is full (as the reader and appends leave them).
// Iteration walks block by block. A full block that takes one more record is split in two
// halves; a block that two removals leave small is merged with its neighbour when they fit in
// half a block together, so an array of n records has at most about 4n / kBlockCapacity blocks.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillmere {

inline constexpr std::size_t kRecordBlockBytes = 64 * 1024;

template <typename T>
class RecordArray {
 public:
  static constexpr std::size_t kBlockCapacity =
      sizeof(T) >= kRecordBlockBytes ? 1 : kRecordBlockBytes / sizeof(T);

  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;

  template <bool kConst>
  class Iterator {
   public:
    using Owner = std::conditional_t<kConst, const RecordArray, RecordArray>;
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<kConst, const T&, T&>;
    using pointer = std::conditional_t<kConst, const T*, T*>;

    Iterator() = default;
    Iterator(Owner* owner, std::size_t block, std::size_t offset)
        : owner_(owner), block_(block), offset_(offset) {}
    // A const iterator from a mutable one.
    template <bool kOther>
    requires(kConst && !kOther)
        Iterator(const Iterator<kOther>& other)  // NOLINT: implicit as std::vector's is
        : owner_(other.owner_), block_(other.block_), offset_(other.offset_) {}

    reference operator*() const { return owner_->blocks_[block_][offset_]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    Iterator& operator++() {
      if (++offset_ == owner_->blocks_[block_].size()) {
        ++block_;
        offset_ = 0;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++*this;
      return was;
    }
    Iterator& operator--() {
      if (offset_ == 0) {
        --block_;
        offset_ = owner_->blocks_[block_].size();
      }
      --offset_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator was = *this;
      --*this;
      return was;
    }
    Iterator& operator+=(difference_type n) {
      const auto [block, offset] =
          owner_->Locate(static_cast<std::size_t>(static_cast<difference_type>(index()) + n));
      block_ = block;
      offset_ = offset;
      return *this;
    }
    Iterator& operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.index()) - static_cast<difference_type>(b.index());
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.block_ == b.block_ && a.offset_ == b.offset_;
    }
    friend auto operator<=>(const Iterator& a, const Iterator& b) {
      return a.block_ != b.block_ ? a.block_ <=> b.block_ : a.offset_ <=> b.offset_;
    }

    // The index of the record it points at (the array's size at the end).
    std::size_t index() const {
      return block_ < owner_->starts_.size() ? owner_->starts_[block_] + offset_ : owner_->size_;
    }

   private:
    friend class RecordArray;
    template <bool>
    friend class Iterator;
    Owner* owner_ = nullptr;
    std::size_t block_ = 0;  // blocks_.size() at the end, with offset_ 0
    std::size_t offset_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  RecordArray() = default;
  RecordArray(std::initializer_list<T> records) { Append(records.begin(), records.size()); }
  // The records of a vector, in its order (implicit, so a vector can be assigned to an array).
  RecordArray(const std::vector<T>& records)  // NOLINT
  {
    Append(records.data(), records.size());
  }
  explicit RecordArray(std::size_t count, const T& value = T{}) { assign(count, value); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  const T& operator[](std::size_t i) const {
    const auto [block, offset] = Locate(i);
    return blocks_[block][offset];
  }
  T& operator[](std::size_t i) {
    const auto [block, offset] = Locate(i);
    return blocks_[block][offset];
  }
  // Record i, or std::out_of_range when there is none.
  const T& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("RecordArray::at");
    return (*this)[i];
  }
  T& at(std::size_t i) {
    if (i >= size_) throw std::out_of_range("RecordArray::at");
    return (*this)[i];
  }
  const T& front() const { return blocks_.front().front(); }
  T& front() { return blocks_.front().front(); }
  const T& back() const { return blocks_.back().back(); }
  T& back() { return blocks_.back().back(); }

  iterator begin() { return iterator(this, 0, 0); }
  iterator end() { return iterator(this, blocks_.size(), 0); }
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, blocks_.size(), 0); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // The blocks in order, for a caller that handles records a run at a time (the writer).
  std::size_t block_count() const { return blocks_.size(); }
  std::span<const T> block(std::size_t b) const { return blocks_[b]; }

  // Names the storage the array was made with, as std::vector's data() does: kept by a move of
  // the array, changed by nothing but the removal of its first block.
  const void* storage_id() const { return blocks_.empty() ? nullptr : blocks_.front().data(); }

  // Blocks are reserved as they are made; there is nothing to reserve beforehand.
  void reserve(std::size_t /*count*/) {}

  void clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
    uniform_ = true;
  }
  void assign(std::size_t count, const T& value) {
    clear();
    while (size_ < count) {
      std::vector<T>& block = NewLastBlock();
      block.assign(std::min(kBlockCapacity, count - size_), value);
      size_ += block.size();
    }
  }
  void resize(std::size_t count, const T& value = T{}) {
    while (size_ > count) pop_back();
    while (size_ < count) push_back(value);
  }

  void push_back(const T& value) {
    if (blocks_.empty() || blocks_.back().size() == kBlockCapacity) NewLastBlock();
    blocks_.back().push_back(value);
    ++size_;
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    push_back(T{std::forward<Args>(args)...});
    return back();
  }
  void pop_back() {
    blocks_.back().pop_back();
    --size_;
    if (blocks_.back().empty()) DropBlock(blocks_.size() - 1);
  }

  // Appends a run of records, read by the caller into a block of its own of at most
  // kBlockCapacity records; taken as it is when the last block is full (as a reader's are).
  void AppendBlock(std::vector<T>&& records) {
    if (records.empty()) return;
    if (records.size() > kBlockCapacity ||
        (!blocks_.empty() && blocks_.back().size() != kBlockCapacity)) {
      Append(records.data(), records.size());
      return;
    }
    starts_.push_back(size_);
    size_ += records.size();
    blocks_.push_back(std::move(records));
  }

  // Inserts value before pos; returns where it lies.
  iterator insert(const_iterator pos, const T& value) {
    const std::size_t at = pos.index();
    if (at == size_) {
      push_back(value);
      return iterator(this, blocks_.size() - 1, blocks_.back().size() - 1);
    }
    auto [block, offset] = Locate(at);
    if (blocks_[block].size() == kBlockCapacity) {
      Split(block);
      if (offset >= blocks_[block].size()) {
        offset -= blocks_[block].size();
        ++block;
      }
    }
    std::vector<T>& into = blocks_[block];
    into.insert(into.begin() + static_cast<difference_type>(offset), value);
    Shift(block + 1, +1);
    uniform_ = false;
    return iterator(this, block, offset);
  }

  // Removes the record at pos; returns where the record after it lies.
  iterator erase(const_iterator pos) {
    const std::size_t at = pos.index();
    if (at + 1 == size_) {
      pop_back();
      return end();
    }
    const auto [block, offset] = Locate(at);
    std::vector<T>& from = blocks_[block];
    from.erase(from.begin() + static_cast<difference_type>(offset));
    Shift(block + 1, -1);
    uniform_ = false;
    if (from.empty()) {
      DropBlock(block);
      return iterator(this, block, 0);
    }
    // A small block joins a neighbour when the two fill at most half a block, which keeps the
    // blocks many records long however the records were removed.
    std::size_t b = block;
    std::size_t o = offset;
    if (b + 1 < blocks_.size() && blocks_[b].size() + blocks_[b + 1].size() <= kBlockCapacity / 2) {
      Merge(b);
    } else if (b > 0 && blocks_[b - 1].size() + blocks_[b].size() <= kBlockCapacity / 2) {
      o += blocks_[b - 1].size();
      --b;
      Merge(b);
    }
    if (o == blocks_[b].size()) return iterator(this, b + 1, 0);
    return iterator(this, b, o);
  }

  friend bool operator==(const RecordArray& a, const RecordArray& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const RecordArray& a, const std::vector<T>& b) {
    return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // The block and place in it of record i (of the end when i is the size).
  std::pair<std::size_t, std::size_t> Locate(std::size_t i) const {
    if (i >= size_) return {blocks_.size(), 0};
    if (uniform_) return {i / kBlockCapacity, i % kBlockCapacity};
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), i);
    const auto block = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return {block, i - starts_[block]};
  }
  std::vector<T>& NewLastBlock() {
    starts_.push_back(size_);
    blocks_.emplace_back().reserve(kBlockCapacity);
    return blocks_.back();
  }
  void Append(const T* records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) push_back(records[i]);
  }
  // Adds delta to the starts of the blocks from first on, and to the size.
  void Shift(std::size_t first, int delta) {
    for (std::size_t b = first; b < starts_.size(); ++b)
      starts_[b] += static_cast<std::size_t>(delta);
    size_ += static_cast<std::size_t>(delta);
  }
  void DropBlock(std::size_t b) {
    blocks_.erase(blocks_.begin() + static_cast<difference_type>(b));
    starts_.erase(starts_.begin() + static_cast<difference_type>(b));
    if (b != blocks_.size()) uniform_ = false;
  }
  // The second half of block b becomes a block of its own after it.
  void Split(std::size_t b) {
    std::vector<T> second;
    second.reserve(kBlockCapacity);
    const auto half = blocks_[b].begin() + static_cast<difference_type>(blocks_[b].size() / 2);
    second.insert(second.end(), half, blocks_[b].end());
    blocks_[b].erase(half, blocks_[b].end());
    const std::size_t second_start = starts_[b] + blocks_[b].size();
    blocks_.insert(blocks_.begin() + static_cast<difference_type>(b + 1), std::move(second));
    starts_.insert(starts_.begin() + static_cast<difference_type>(b + 1), second_start);
    uniform_ = false;
  }
  // Block b + 1 joins the end of block b.
  void Merge(std::size_t b) {
    blocks_[b].insert(blocks_[b].end(), blocks_[b + 1].begin(), blocks_[b + 1].end());
    blocks_.erase(blocks_.begin() + static_cast<difference_type>(b + 1));
    starts_.erase(starts_.begin() + static_cast<difference_type>(b + 1));
    uniform_ = false;
  }

  std::vector<std::vector<T>> blocks_;  // none empty
  std::vector<std::size_t> starts_;     // the index of each block's first record
  std::size_t size_ = 0;
  // Every block but the last holds kBlockCapacity records, so record i lies in block
  // i / kBlockCapacity.
  bool uniform_ = true;
};

}  // namespace quillmere
