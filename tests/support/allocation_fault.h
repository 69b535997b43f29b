// Memory that runs out, for tests: the program's operator new counts its
// allocations and, while an AllocationFault is armed, throws std::bad_alloc
// at the one it names.  Linked into a test binary, it stands in for the
// standard operator new of the whole binary; unarmed it only allocates.
// Under the address sanitizer, whose own operator new and delete check
// every allocation, it is left out: allocation_faults_available() says
// whether it is there.
#ifndef KOVA_TESTS_ALLOCATION_FAULT_H
#define KOVA_TESTS_ALLOCATION_FAULT_H

#include <cstddef>

bool allocation_faults_available();

class AllocationFault {
public:
    // The allocation `nth` from now fails (0: the next one); the others go
    // through.
    explicit AllocationFault(size_t nth);
    ~AllocationFault();
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

    // Whether the named allocation came (and failed).
    bool failed() const;
};

#endif
