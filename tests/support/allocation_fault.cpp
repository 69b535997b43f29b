// The counting operator new and delete of allocation_fault.h.
#include "allocation_fault.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KOVA_SANITIZED_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines a macro for the sanitizer, while Clang answers through __has_feature. The test is
// nested because a compiler without __has_feature could not parse the call.
#define KOVA_SANITIZED_ALLOCATIONS 1
#endif
#endif

namespace {

// Allocations left before the failing one while armed; -1 when not armed.
long allocationsLeft = -1;
bool allocationFailed = false;

} // namespace

AllocationFault::AllocationFault(size_t nth) {
    allocationFailed = false;
    allocationsLeft = static_cast<long>(nth);
}

AllocationFault::~AllocationFault() { allocationsLeft = -1; }

bool AllocationFault::failed() const { return allocationFailed; }

#ifdef KOVA_SANITIZED_ALLOCATIONS

// Arming a fault has no effect in this build, and failed() stays false.
bool allocation_faults_available() { return false; }

#else

bool allocation_faults_available() { return true; }

namespace {

void* allocate(size_t size) {
    if (allocationsLeft == 0) {
        // Disarmed before the throw, so allocations made while the exception is handled succeed.
        // With nth 2, two allocations pass and the third fails.
        allocationsLeft = -1;
        allocationFailed = true;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) --allocationsLeft;
    for (;;) {
        // malloc may return null for size 0, but operator new must not, so one byte is requested.
        if (void* p = std::malloc(size != 0 ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

#endif
