// The system's state as a fresh process has it: every global that its headers declare is kept as it was
// when the test program started and put back before each test, so that each test, and a program run in
// it, begins as in a process of its own however many tests ran before it in this one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// Before the generated list: platform/window.h defines CF_TEXT as a macro, which would turn the
// constant of the same name in platform/dde.h into a number.
#include "platform/dde.h"
#include "fresh_globals.inc"
#include "platform/profile.h"
#include "platform/testing.h"

namespace {

struct KeptGlobal {
  virtual ~KeptGlobal() = default;
  virtual void Restore() = 0;
};

// What a test left in plain globals (lists, records, handles it did not free) stays reachable here, as
// it did from the globals, so that the leak checker at the end of the run reports what a run of that
// test alone reports; a process of its own would have ended with it. Never destroyed: the checker runs
// after the destructors of globals.
auto* const gLeftByEarlierTests = new std::vector<std::vector<std::uintptr_t>>;

void KeepReachable(const void* global, std::size_t size) {
  std::vector<std::uintptr_t> words((size + sizeof(std::uintptr_t) - 1) / sizeof(std::uintptr_t));
  std::memcpy(words.data(), global, size);
  gLeftByEarlierTests->push_back(std::move(words));
}

// Assigns element by element where the global is an array.
template <typename T>
void Assign(T& to, const T& from) {
  if constexpr (std::is_array_v<T>) {
    for (std::size_t i = 0; i < std::extent_v<T>; ++i) Assign(to[i], from[i]);
  } else {
    to = from;
  }
}

// Plain data (numbers, pointers, handles, character arrays, records) is kept as bytes; the rest (texts,
// containers) as a copy.
template <typename T>
struct Kept : KeptGlobal {
  static constexpr bool kPlain = std::is_trivially_copyable_v<T>;
  struct Copy {
    T value;
  };
  explicit Kept(T& global) : at(global) {
    if constexpr (kPlain) {
      std::memcpy(bytes, &global, sizeof(T));
    } else {
      copy = std::make_unique<Copy>();
      Assign(copy->value, global);
    }
  }
  void Restore() override {
    if constexpr (kPlain) {
      if (std::memcmp(&at, bytes, sizeof(T)) == 0) return;
      KeepReachable(&at, sizeof(T));
      std::memcpy(&at, bytes, sizeof(T));
    } else {
      Assign(at, copy->value);
    }
  }
  T& at;
  alignas(T) unsigned char bytes[kPlain ? sizeof(T) : 1];
  std::unique_ptr<Copy> copy;
};

template <typename T>
std::unique_ptr<KeptGlobal> Keep(T& global) {
  return std::make_unique<Kept<T>>(global);
}

class FreshState : public ::testing::EmptyTestEventListener {
  void OnTestProgramStart(const ::testing::UnitTest&) override {
#define WYST_KEEP_ONE(name) kept_.push_back(Keep(name));
    WYST_EACH_GLOBAL(WYST_KEEP_ONE)
#undef WYST_KEEP_ONE
  }
  void OnTestStart(const ::testing::TestInfo&) override {
    for (const std::unique_ptr<KeptGlobal>& global : kept_) global->Restore();
    // The settings files an earlier test changed are written and forgotten, as at a process's exit.
    FlushPrivateProfiles();
    ForgetPrivateProfiles();
  }
  std::vector<std::unique_ptr<KeptGlobal>> kept_;
};

[[maybe_unused]] const bool gFreshStateAdded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return true;
}();

}  // namespace
