// The sort of the keys as compareKeys orders them.
#include "insertion_order.h"

#include "dictionary.h"

#include <algorithm>

SortKeys::SortKeys(size_t count, size_t restBytes) {
    keys_.reserve(count);
    pool_.reserve(restBytes);
}

void SortKeys::add(const char* key, uint32_t index) {
    SortKey k{{0, 0}, static_cast<uint32_t>(pool_.size()), index};
    uint32_t length = 0;
    comparedKey(key, [&](unsigned char c) {
        if (length < HEAD_BYTES)
            k.head[length / 8] |= static_cast<uint64_t>(c) << (8 * (7 - length % 8));
        else
            pool_.push_back(static_cast<char>(c));
        ++length;
    });
    if (length >= HEAD_BYTES) pool_.push_back('\0');
    keys_.push_back(k);
}

void SortKeys::sortInto(std::vector<uint32_t>& order) {
    std::sort(keys_.begin(), keys_.end(), [this](const SortKey& a, const SortKey& b) { return less(a, b); });
    for (const SortKey& k : keys_) order.push_back(k.index);
}

bool SortKeys::less(const SortKey& a, const SortKey& b) const {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if ((a.head[1] & 0xff) != 0) {
        int c = std::strcmp(pool_.data() + a.rest, pool_.data() + b.rest);
        if (c != 0) return c < 0;
    }
    return a.index < b.index;
}
