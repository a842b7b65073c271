// A mutex that owns its value and remembers when a task failed while holding it.
#pragma once
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <atomic>
#include <utility>

#include "core/result.h"

namespace vl {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// A task that finds the lock poisoned fails with this error, marked for the log.
inline Error poisoned_lock_error() { return Error{kPoisonedLock, true}; }

template <class T>
class Guarded {
 public:
  class Guard {
   public:
    Guard(Guarded& owner) : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guard(Guard&& other) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      // An exception unwinding through the holder marks the lock for good.
      if (owner_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }
    T& get() { return owner_->value_; }

   private:
    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  template <class... A>
  explicit Guarded(A&&... args) : value_(std::forward<A>(args)...) {}

  // Takes the lock; a poisoned lock is released again and reported.
  Result<Guard> lock() {
    Guard g(*this);
    if (poisoned_) return fail(poisoned_lock_error());
    return g;
  }
  bool poisoned() const { return poisoned_; }
  void mark_poisoned() { poisoned_ = true; }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

// Reader-writer variant: only a failure while holding the write side marks it.
template <class T>
class SharedGuarded {
 public:
  class ReadGuard {
   public:
    explicit ReadGuard(SharedGuarded& o) : owner_(&o), lock_(o.mutex_) {}
    const T& operator*() const { return owner_->value_; }
    const T* operator->() const { return &owner_->value_; }
   private:
    SharedGuarded* owner_;
    std::shared_lock<std::shared_mutex> lock_;
  };
  class WriteGuard {
   public:
    explicit WriteGuard(SharedGuarded& o) : owner_(&o), lock_(o.mutex_), exceptions_(std::uncaught_exceptions()) {}
    WriteGuard(WriteGuard&&) noexcept = default;
    ~WriteGuard() {
      if (owner_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }
   private:
    SharedGuarded* owner_;
    std::unique_lock<std::shared_mutex> lock_;
    int exceptions_;
  };

  template <class... A>
  explicit SharedGuarded(A&&... args) : value_(std::forward<A>(args)...) {}

  Result<ReadGuard> read() {
    ReadGuard g(*this);
    if (poisoned_) return fail(poisoned_lock_error());
    return g;
  }
  Result<WriteGuard> write() {
    WriteGuard g(*this);
    if (poisoned_) return fail(poisoned_lock_error());
    return g;
  }

 private:
  std::shared_mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

}  // namespace vl
