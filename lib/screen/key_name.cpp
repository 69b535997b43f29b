// Display names of keys: the first key found that produces a code, named
// by the bytes it sends.
#include "screen/screen_internal.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a key code back into a readable name by searching the key tree for bytes that produce it.
// Linked lists are searched in depth first, and only then single table bytes, so a named path in a
// list wins. The name is built in one static buffer that the next call overwrites, so callers must
// copy a name they want to keep.
enum : int { NAME_SIZE = 16, MAX_DEPTH = 8 };

char g_name[NAME_SIZE];

struct ScanName {
    uint8_t scan;
    const char* name;
};
const ScanName kScanNames[] = {
    {71, "Home"}, {72, "\x18"}, {73, "PgUp"}, {75, "\x1B"}, {77, "\x1A"},   {79, "End"},
    {80, "\x19"}, {81, "PgDn"}, {82, "Ins"},  {83, "Del"},  {115, "^\x1B"}, {116, "^\x1A"},
};

struct FunctionKeyRange {
    int firstScan;
    const char* prefix;
};
const FunctionKeyRange kFunctionKeys[] = {
    {59, "F"},
    {84, "Sh F"},
    {94, "CtlF"},
    {104, "AltF"},
};

// The order of the tests matters: 9, 10, 13 and 27 to 31 must be caught before the general control
// branch, which turns 1 into "^A" (1 + 64 = 65).
bool name_one_byte(uint8_t b, char* out) {
    if (b == 3 || b == 27 || b == 28)
        std::strcpy(out, "Esc");
    else if (b == 10 || b == 13)
        std::strcpy(out, "\x3C\xD9");
    else if (b == 9)
        std::strcpy(out, "Tab");
    else if (b >= 29 && b <= 32)
        std::strcpy(out, "Space");
    else if (b < 32)
        std::snprintf(out, NAME_SIZE, "^%c", b + 64);
    else if (b <= 126)
        std::snprintf(out, NAME_SIZE, "%c", b);
    else
        return false;
    return true;
}

bool name_extended(uint8_t scan, char* out) {
    for (const ScanName& s : kScanNames)
        if (s.scan == scan) {
            std::strcpy(out, s.name);
            return true;
        }
    // Each range spans ten scan codes: 95 lies in the one from 94, and 95 - 94 + 1 = 2 gives
    // "CtlF2".
    for (const FunctionKeyRange& r : kFunctionKeys)
        if (scan >= r.firstScan && scan < r.firstScan + 10) {
            std::snprintf(out, NAME_SIZE, "%s%d", r.prefix, scan - r.firstScan + 1);
            return true;
        }
    return false;
}

bool name_bytes(const uint8_t* bytes, int count, char* out) {
    if (count == 1) return name_one_byte(bytes[0], out);
    if (count == 2 && bytes[0] == 0) return name_extended(bytes[1], out);
    return false;
}

// Depth-first search of the list at `list` for a node with the code whose
// path has a name.
bool search_list(const KeyTreeState& t, int list, uint8_t* path, int depth, int code) {
    // Keeps the writes inside path and ends the recursion if links form a loop.
    if (depth >= MAX_DEPTH) return false;
    for (int n = list; n < static_cast<int>(t.nodes.size()); ++n) {
        const KeyNode& node = t.nodes[n];
        path[depth] = node.ch;
        // A match whose path has no name does not end the search; a later node may have one.
        if (node.code == code && name_bytes(path, depth + 1, g_name)) return true;
        if (node.code < 0 && search_list(t, key_link_target(node.code), path, depth + 1, code)) return true;
        if (node.last) break;
    }
    return false;
}

// Looks at one list only, without following its links.
bool list_holds_code(const KeyTreeState& t, int list, int code) {
    for (int n = list; n < static_cast<int>(t.nodes.size()); ++n) {
        if (t.nodes[n].code == code) return true;
        if (t.nodes[n].last) break;
    }
    return false;
}

} // namespace

const char* key_name(int code) {
    g_name[0] = '\0';
    // Negative values in the tree are links, so a negative code could match one by mistake.
    if (code < 0) return g_name;
    const KeyTreeState& t = key_tree_state();
    uint8_t path[MAX_DEPTH];
    for (int b = 0; b < 256; ++b)
        if (t.table[b] < 0 && search_list(t, key_link_target(t.table[b]), path, 0, code)) return g_name;
    for (int b = 1; b < 256; ++b) {
        int16_t entry = t.table[b];
        bool produces = entry == code || (entry < 0 && (b == code || list_holds_code(t, key_link_target(entry), code)));
        uint8_t byte = static_cast<uint8_t>(b);
        if (produces && name_bytes(&byte, 1, g_name)) return g_name;
    }
    g_name[0] = '\0';
    return g_name;
}
