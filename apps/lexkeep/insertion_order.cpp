// The sort of the keys as compareKeys orders them.
#include "insertion_order.h"

#include "dictionary.h"

#include <algorithm>

// Sorts folded keys while mostly comparing integers. add splits each key into a sixteen-byte head,
// packed into two numbers, and a remainder in a shared pool; sortInto then orders the records and
// appends their indexes. The pool is addressed by offset, so it may grow while keys are added.
SortKeys::SortKeys(size_t count, size_t restBytes) {
    keys_.reserve(count);
    pool_.reserve(restBytes);
}

namespace {

uint64_t bigEndian(const unsigned char* bytes) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | bytes[i];
    return v;
}

} // namespace

void SortKeys::add(const char* key, uint32_t index) {
    unsigned char head[HEAD_BYTES] = {};
    uint32_t length = 0;
    while (length < HEAD_BYTES && (head[length] = nextComparedByte(key)) != 0) ++length;
    keys_.push_back({{bigEndian(head), bigEndian(head + 8)}, static_cast<uint32_t>(pool_.size()), index});
    if (length < HEAD_BYTES) return;
    while (unsigned char c = nextComparedByte(key)) pool_.push_back(static_cast<char>(c));
    pool_.push_back('\0');
}

void SortKeys::sortInto(std::vector<uint32_t>& order) {
    std::sort(keys_.begin(), keys_.end(), [this](const SortKey& a, const SortKey& b) { return less(a, b); });
    for (const SortKey& k : keys_) order.push_back(k.index);
}

bool SortKeys::less(const SortKey& a, const SortKey& b) const {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    // A nonzero last byte means both keys fill the head and own a pool text, empty for exactly
    // sixteen bytes. For shorter keys `rest` points at nothing of theirs.
    if ((a.head[1] & 0xff) != 0) {
        int c = std::strcmp(pool_.data() + a.rest, pool_.data() + b.rest);
        if (c != 0) return c < 0;
    }
    return a.index < b.index;
}
