// Nothing is allocated while events are handled.
//
// This program replaces malloc and its kin, and operator new, with versions
// that count the calls made while counting is on and then hand over to the C
// library's own allocator.  A long mixed sequence of keys, clicks, menu
// choices and repaints runs through handle_event after one warm-up run; not
// one allocation may happen.  The sanitizers replace the allocator too, so
// this program is not built with them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "x11/window.h"

// glibc's own allocator, to which the replacement below hands every call.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

bool counting = false;
std::size_t allocations = 0;

void count_one() {
  if (counting) {
    ++allocations;
  }
}

void* allocate(std::size_t size) {
  count_one();
  void* p = __libc_malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  return p;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  count_one();
  void* p = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  return p;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  count_one();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  count_one();
  return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
  count_one();
  return __libc_realloc(p, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  count_one();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** p, std::size_t alignment, std::size_t size) noexcept {
  count_one();
  *p = __libc_memalign(alignment, size);
  return *p != nullptr ? 0 : ENOMEM;
}

void free(void* p) noexcept { __libc_free(p); }

}  // extern "C"

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  count_one();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  count_one();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

namespace abacor::testing {
namespace {

// The allocations that f makes.
template <typename F>
std::size_t allocations_in(F f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

void click(int index) {
  const Point p = inside_button(index);
  pointer_x = p.x;
  pointer_y = p.y;
  handle_event(EV_LEFT_DOWN);
  handle_event(EV_LEFT_UP);
}

void choose_from_menu(int index, int choice) {
  const Point p = inside_button(index);
  pointer_x = p.x;
  pointer_y = p.y;
  recording::set_menu_choice(choice);
  handle_event(EV_RIGHT_DOWN);
  handle_event(EV_RIGHT_UP);
  recording::set_menu_choice(0);
}

// Every kind of work a session does: entry in every base, each operation
// group, errors and their end, the modes, the waiting operations with a user
// function replay, help, key captions, the register window and repaints.
// QUIT is left out: it ends the program.
constexpr const char* SESSION_KEYS =
    "123.45+67x8=\x7f"
    "5/0=M\x7f"
    "2Y10=1E5C7E3\b\b.5="
    "Hff+1=a&f0=B101|11=O777^7=D"
    "\x0e"
    "1500=\x0e"
    "30\x13\x12\x07\x04"
    "hi\x13ih"
    "2SNG{}R!@~[]IFU"
    "s1r1\x05"
    "2#3A4A2<3>1\x06"
    "1\x06"
    "0KK\x0c"
    "o?7?"
    "12\b\b.."
    "2Y2000=M\x7f"
    "200%15=9999999999999x99999999=\r"
    "MM";

void run_session() {
  type_keys(SESSION_KEYS);
  click(29);                // 7
  click(71);                // +
  click(53);                // 1
  click(69);                // =
  choose_from_menu(13, 3);  // STO 2
  choose_from_menu(15, 3);  // RCL 2
  handle_event(EV_ENTER);
  handle_event(EV_LEAVE);
  // Copies and pastes: a press on the display panel, the copy and paste
  // keys' codes, a pasted number and a refused one.
  pointer_x = 150;
  pointer_y = 10;
  handle_event(EV_LEFT_DOWN);
  handle_event(EV_LEFT_UP);
  handle_event(EV_MIDDLE_DOWN);
  handle_event(EV_MIDDLE_UP);
  handle_event(EV_COPY);
  handle_event(EV_PASTE_CLIPBOARD);
  for (const char* pasted : {" -1,234.5e-3\n", "12..3"}) {
    pasted_length = static_cast<int>(std::strlen(pasted));
    std::memcpy(pasted_text, pasted, static_cast<std::size_t>(pasted_length));
    handle_event(EV_PASTE);
  }
  handle_event(EV_REPAINT);
  handle_event(EV_IGNORE);
}

TEST(NoAllocation, TheCounterSeesAllocations) {
  const std::size_t seen = allocations_in([] {
    void* volatile p = std::malloc(64);
    std::free(p);
    int* volatile q = new int(5);
    delete q;
    const std::string s(200, 'x');
    volatile char c = s[100];
    (void)c;
  });
  EXPECT_GE(seen, 3u);
}

TEST(NoAllocation, NothingIsAllocatedWhileEventsAreHandled) {
  reset_calculator();
  copy_text(calc.user_functions[1].keys, "2+3=");
  calc.memory_regs[4] = 1.0 / 3.0;
  run_session();  // warm-up: anything done once on first use is done now

  recording::clear_calls();
  const std::size_t made = allocations_in([] {
    for (int round = 0; round < 20; ++round) {
      run_session();
      recording::clear_calls();
    }
  });
  EXPECT_EQ(made, 0u);
  EXPECT_FALSE(recording::overflowed());
}

}  // namespace
}  // namespace abacor::testing
