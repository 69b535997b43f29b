// The order that inserting keys one by one gives them, found by one sort:
// for the load, which builds both orders of a whole dictionary at once,
// and for Read, which merges the new entries of a definition file.
#ifndef KOVA_LEXKEEP_INSERTION_ORDER_H
#define KOVA_LEXKEEP_INSERTION_ORDER_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Keys as nextComparedByte folds them, sorted: each key's first sixteen bytes
// in `head` (0 after the end), most significant first, so that most
// comparisons need one or two steps; the bytes after them in the pool from
// `rest` on, ended by a NUL, when the key has sixteen bytes or more (the
// last byte of `head` is then not 0; a folded key holds no NUL).
class SortKeys {
public:
    enum : uint32_t { HEAD_BYTES = 16 };
    // Room for `count` keys whose bytes past the sixteenth come to at most
    // `restBytes` with their terminators.
    SortKeys(size_t count, size_t restBytes);
    void add(const char* key, uint32_t index);
    // Appends the indexes in the order of their keys, equal keys in index
    // order.
    void sortInto(std::vector<uint32_t>& order);

private:
    struct SortKey {
        uint64_t head[2];
        uint32_t rest;
        uint32_t index;
    };
    bool less(const SortKey& a, const SortKey& b) const;

    std::vector<SortKey> keys_;
    std::string pool_;
};

// The indexes 0 .. count-1 of the keys (`keyAt` gives each key, a
// NUL-terminated text) in the order of inserting them one by one in index
// order: sorted as compareKeys sorts them, equal keys in index order, but
// each empty key put at the very front, so the empty keys come first, the
// last one first.
template <typename KeyAt>
std::vector<uint32_t> insertionOrder(size_t count, KeyAt keyAt) {
    std::vector<uint32_t> order;
    order.reserve(count);
    size_t restBytes = 0;
    for (size_t i = count; i-- > 0;) {
        size_t length = std::strlen(keyAt(static_cast<uint32_t>(i)));
        if (length == 0) order.push_back(static_cast<uint32_t>(i));
        if (length >= SortKeys::HEAD_BYTES) restBytes += length - SortKeys::HEAD_BYTES + 1;
    }
    SortKeys keys(count - order.size(), restBytes);
    for (uint32_t i = 0; i < count; ++i)
        if (const char* key = keyAt(i); key[0] != '\0') keys.add(key, i);
    keys.sortInto(order);
    return order;
}

#endif
