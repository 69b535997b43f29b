// The short ways of table_goto and table_read, inline in the caller: a walk
// over the records of an exclusive table makes each record current and
// copies it out without a call, as a C file's inline character reads take
// bytes straight from its buffer.  Everything else goes to the engine.
//
// Part of table.h, which includes it where it declares the two; callers use
// table_goto and table_read only.
#ifndef KOVA_TABLE_TABLE_WALK_H
#define KOVA_TABLE_TABLE_WALK_H

#include "table/security.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The part of a table's control block that the short ways read and set:
// the first part of every block (struct Table derives from it), kept by the
// engine.  Callers never touch it.
struct TableWalk {
    int32_t currentRecord = 0;
    // The current record still lies only in the record window, at
    // pendingSlot: it is copied out when something needs it, so a plain
    // table_read copies it once.
    bool loadPending = false;
    // The current record has something to write: a goto then takes the
    // engine's way, which writes it.
    bool recordModified = false;
    bool recordDirty = false;
    bool appendPending = false;
    uint8_t effectiveKey = 0; // 0: stored in plain
    uint16_t heldLength = 0;  // record length, for the window's slots
    const uint8_t* pendingSlot = nullptr;
    // Records a goto may make current at once, [heldFirst, heldFirst +
    // heldReadable): window slots as read from the file, all counted by the
    // header.  0 when there are none: a shared table, a kind that is not a
    // table, a window changed since it was read.
    const uint8_t* held = nullptr;
    int32_t heldFirst = 0;
    int32_t heldReadable = 0;
    // The read codes for which table_read copies the record as it is (the
    // caller's structure is the whole record), NO_CODES when none.
    uint32_t wholeReadCodes = NO_CODES;
    static constexpr uint32_t NO_CODES = 0x10000;
};

// The current user's read codes, the engine's (access_read_codes and
// access_set_codes set them): the short way of table_read compares them
// with those of its copy plan.  Not for callers.
extern uint16_t engineReadCodes;

// The engine's ways, for everything the short ways leave.
int table_goto_full(TableHandle table, int32_t n, int mode);
int table_read_full(TableHandle table, void* record);

// The walk part of a table (the block begins with it).
inline TableWalk* table_walk_of(TableHandle table) { return reinterpret_cast<TableWalk*>(table); }

// Inlined into a caller that reads into a structure of a known size, the
// copy's branches for longer records draw bounds warnings, though they run
// only for a record of that length, which the structure then holds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

// A record's bytes copied in 16-byte pieces, 64 bytes at a time, the last
// piece ending at the record's end (it may overlap the one before): the
// caller reads its fields right after, and a load inside a 16-byte store is
// served from it at once, where the library copy's wider stores can hold
// such a load up.
inline void table_copy_record(uint8_t* out, const uint8_t* in, size_t length) {
    if (length >= 64) {
        for (size_t i = 0; i + 64 < length; i += 64) std::memcpy(out + i, in + i, 64);
        std::memcpy(out + length - 64, in + length - 64, 64);
    } else if (length >= 16) {
        for (size_t i = 0; i + 16 < length; i += 16) std::memcpy(out + i, in + i, 16);
        std::memcpy(out + length - 16, in + length - 16, 16);
    } else {
        std::memcpy(out, in, length);
    }
}

// A record's stored bytes, unscrambled with effective key `key` (0: stored
// in plain), to `out`.
inline void table_copy_stored(uint8_t* out, const uint8_t* stored, size_t length, uint8_t key) {
    if (key != 0)
        unscramble_copy(out, stored, length, key);
    else
        table_copy_record(out, stored, length);
}

// The pending record to the caller's structure.
inline void table_copy_pending(const TableWalk* w, uint8_t* out) {
    table_copy_stored(out, w->pendingSlot, w->heldLength, w->effectiveKey);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Positioning on record n of the window when nothing is to be written comes
// to making it current and pending, which is all the short way does.  The
// tests are combined without short cuts: each would otherwise be a branch
// of its own, and on this path the branches cost more than the loads.
inline int table_goto(TableHandle table, int32_t n, int mode) {
    if (table != nullptr) {
        TableWalk* w = table_walk_of(table);
        const uint32_t slot = static_cast<uint32_t>(n) - static_cast<uint32_t>(w->heldFirst);
        const bool busy = w->recordModified | w->recordDirty | w->appendPending;
        // With a current record the engine has set up its buffer, which the
        // short way cannot.
        const bool held =
            (slot < static_cast<uint32_t>(w->heldReadable)) & (n != w->currentRecord) & (w->currentRecord != 0);
        if ((mode == GOTO_RECORD) & held & !busy) {
            w->currentRecord = n;
            w->pendingSlot = w->held + static_cast<size_t>(slot) * w->heldLength;
            w->loadPending = true;
            return 0;
        }
    }
    return table_goto_full(table, n, mode);
}

// A pending record read into a structure that is the whole record is one
// copy from the window.
inline int table_read(TableHandle table, void* record) {
    if (table != nullptr) {
        const TableWalk* w = table_walk_of(table);
        if (w->loadPending & (w->wholeReadCodes == engineReadCodes)) {
            table_copy_pending(w, static_cast<uint8_t*>(record));
            return 0;
        }
    }
    return table_read_full(table, record);
}

#endif
