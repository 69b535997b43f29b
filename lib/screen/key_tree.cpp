// The single-byte table and the KeySeqTree of multi-byte key sequences, and
// key_define, which extends them.
#include "screen/screen_internal.h"

#include <cstring>
#include <new>

namespace {

KeyTreeState g_tree;

enum : int { MAX_SEQUENCE = 8 };

// A link -(k + 1) is a 16-bit value, so node k can be at most 32767.
const size_t kMaxNodes = 32768;

// Control bytes 0-31 by default; 32-255 are themselves except DEL.
const int16_t kControlDefaults[32] = {
    0,       FPRIOR,  FEND,   FABORT, FRIGHT,   FUP,    FNEXT,  FSLEFT,  FZAP,  9,      FENTER,
    FSRIGHT, FHELP,   FENTER, FSDOWN, FJOIN,    FSPLIT, FILINE, FDELETE, FLEFT, FDLINE, FSUP,
    FSTART,  FINSERT, FDOWN,  FCTRLY, FRESTART, FABORT, FABORT, 32,      32,    32,
};

// The PC's extended keys: scan code and the code it gives.
struct ScanBinding {
    uint8_t scan;
    int16_t code;
};
const ScanBinding kScanDefaults[] = {
    {71, FSTART}, {72, FUP},    {73, FSUP},    {75, FLEFT},   {77, FRIGHT},  {79, FEND},
    {80, FDOWN},  {81, FSDOWN}, {82, FINSERT}, {83, FDELETE}, {115, FPRIOR}, {116, FNEXT},
};

// Every link that points beyond `p` moves up by one (a node was inserted
// at p).  A link to p itself names the list the node joined at its front.
void renumber_links(KeyTreeState& t, int p) {
    for (int16_t& entry : t.table)
        if (entry < 0 && key_link_target(entry) > p) entry = key_link_to(key_link_target(entry) + 1);
    for (KeyNode& node : t.nodes)
        if (node.code < 0 && key_link_target(node.code) > p) node.code = key_link_to(key_link_target(node.code) + 1);
}

int last_node_of(const KeyTreeState& t, int list) {
    int n = list;
    while (n + 1 < static_cast<int>(t.nodes.size()) && !t.nodes[n].last) ++n;
    return n;
}

// Makes room for `extra` more nodes; false when the array cannot grow.
bool reserve_nodes(KeyTreeState& t, size_t extra) {
    if (t.nodes.size() + extra > kMaxNodes) return false;
    try {
        t.nodes.reserve(t.nodes.size() + extra);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Inserts a node into the list starting at `list`, just before its last
// node, so the list stays contiguous.  Capacity must have been reserved.
int insert_before_last(KeyTreeState& t, int list, KeyNode node) {
    int p = last_node_of(t, list);
    node.last = 0;
    t.nodes.insert(t.nodes.begin() + p, node);
    renumber_links(t, p);
    return p;
}

// Appends one-node lists for bytes[0..count), each linking to the next, the
// last holding the code.  Returns the index of the first.
int append_chain(KeyTreeState& t, const uint8_t* bytes, int count, int code) {
    int first = static_cast<int>(t.nodes.size());
    for (int i = 0; i < count; ++i) {
        int16_t value = i + 1 < count ? key_link_to(first + i + 1) : static_cast<int16_t>(code);
        t.nodes.push_back(KeyNode{bytes[i], 1, value});
    }
    return first;
}

// The byte bytes[0] (table entry v >= 0) becomes a sequence start.
int start_sequence(KeyTreeState& t, const uint8_t* bytes, int len, int code, int16_t v) {
    uint8_t b = bytes[0];
    if (!reserve_nodes(t, size_t(len) + 1)) {
        t.table[b] = 0;
        return -1;
    }
    int first = append_chain(t, bytes, len, code);
    t.table[b] = key_link_to(first);
    if (v != b) insert_before_last(t, first, KeyNode{b, 0, v});
    return v;
}

// Walks the lists below a sequence start; replaces the code of a defined
// sequence or adds the missing rest as a new chain.
int define_below(KeyTreeState& t, const uint8_t* bytes, int len, int code) {
    int list = key_link_target(t.table[bytes[0]]);
    for (int i = 0; i < len; ++i) {
        bool lastByte = i + 1 == len;
        int next = -1;
        for (int n = list; n < static_cast<int>(t.nodes.size()); ++n) {
            KeyNode& node = t.nodes[n];
            if (node.ch == bytes[i]) {
                if (!lastByte && node.code < 0) {
                    next = key_link_target(node.code);
                    break;
                }
                if (lastByte && node.code >= 0) {
                    int old = node.code;
                    node.code = static_cast<int16_t>(code);
                    return old;
                }
            }
            if (node.last) break;
        }
        if (next < 0) {
            int rest = len - i;
            if (!reserve_nodes(t, size_t(rest))) return -1;
            int p = insert_before_last(t, list, KeyNode{bytes[i], 0, static_cast<int16_t>(code)});
            if (rest > 1) t.nodes[p].code = key_link_to(append_chain(t, bytes + i + 1, rest - 1, code));
            return 0;
        }
        list = next;
    }
    return 0;
}

} // namespace

KeyTreeState& key_tree_state() { return g_tree; }

void key_tree_reset() {
    for (int b = 0; b < 256; ++b) g_tree.table[b] = b < 32 ? kControlDefaults[b] : static_cast<int16_t>(b);
    g_tree.table[127] = FDELETE;
    g_tree.nodes.clear();
}

void key_tree_load_defaults() {
    char seq[3] = {'\xFF', 0, 0};
    for (const ScanBinding& s : kScanDefaults) {
        seq[1] = static_cast<char>(s.scan);
        key_define(seq, s.code);
    }
    for (int i = 0; i < 10; ++i) {
        const int scanBase[4] = {59, 84, 94, 104};
        const int codeBase[4] = {FF1, FSHIFT_F1, FCTRL_F1, FALT_F1};
        for (int k = 0; k < 4; ++k) {
            seq[1] = static_cast<char>(scanBase[k] + i);
            key_define(seq, codeBase[k] + i);
        }
    }
}

int key_define(const char* sequence, int code) {
    if (sequence == nullptr || code < 0 || code == FMOUSE || code > INT16_MAX) return -1;
    size_t len = std::strlen(sequence);
    if (len == 0 || len > MAX_SEQUENCE) return -1;
    uint8_t bytes[MAX_SEQUENCE];
    for (size_t i = 0; i < len; ++i) {
        uint8_t c = static_cast<uint8_t>(sequence[i]);
        bytes[i] = c == 0xFF ? 0 : c;
    }
    int16_t v = g_tree.table[bytes[0]];
    if (v >= 0 && len == 1) {
        g_tree.table[bytes[0]] = static_cast<int16_t>(code);
        return v;
    }
    if (v >= 0) return start_sequence(g_tree, bytes, static_cast<int>(len), code, v);
    return define_below(g_tree, bytes, static_cast<int>(len), code);
}
