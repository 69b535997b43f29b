// The PC keyboard on a terminal: input buffering, key delivery, waiting.
//
// Bytes arrive in `raw` (from the input descriptor, or a burst of the
// virtual script).  Terminal bytes go through key_parse into `items`, each a
// whole key (1 or 2 DOS bytes) or a mouse report; redirected bytes are split
// into keys unchanged (0 and the byte after it form one key).  con_poll_byte
// hands out one key at a time, so the caller only ever sees the rest of the
// key it is reading as "ready".
//
// A terminal descriptor is read at the start of every key, also while keys
// are waiting, so that an Esc is seen about when it arrives: once its wait
// has run out it is decided alone, before bytes read later can join it.
#include "console.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "key_parser.h"
#include "term_internal.h"
#include "video.h"
#include "vterm.h"

namespace {

constexpr int kEscWaitMs = 25; // time for the rest of a sequence after an Esc
constexpr size_t kReadChunk = 4096;
constexpr size_t kMaxWaitingItems = 65536; // keys read ahead of the program

struct InputItem {
    bool isMouse = false;
    int count = 0;
    uint8_t bytes[2] = {0, 0};
    MouseReport mouse = {0, 0, 0, false};
};

struct ConsoleState {
    std::string raw;           // bytes not turned into items yet
    bool rawIsTerminal = true; // raw holds terminal bytes (else DOS bytes)
    bool rawComplete = false;  // no more bytes will join raw's tail (burst end)
    int64_t waitSince = -1;    // when raw's tail began waiting for more
    std::deque<InputItem> items;
    uint8_t key[2] = {0, 0}; // the key being read
    int keyLength = 0;
    int keyTaken = 0;
    bool keyEndPending = false; // answer -1 once after the last byte of a key
    bool ended = false;         // the source has no more bytes
};

ConsoleState s;

void push_key(const uint8_t* bytes, int count) {
    InputItem item;
    item.count = count;
    for (int i = 0; i < count; ++i) item.bytes[i] = bytes[i];
    s.items.push_back(item);
}

// DOS bytes: each is a key, except 0 and the byte after it.
void split_dos_bytes(bool complete) {
    size_t i = 0;
    while (i < s.raw.size()) {
        uint8_t b[2] = {static_cast<uint8_t>(s.raw[i]), 0};
        if (b[0] == 0) {
            if (i + 1 == s.raw.size()) {
                if (!complete) break;
                push_key(b, 1);
                ++i;
                continue;
            }
            b[1] = static_cast<uint8_t>(s.raw[i + 1]);
            push_key(b, 2);
            i += 2;
        } else {
            push_key(b, 1);
            ++i;
        }
    }
    s.raw.erase(0, i);
}

// The first byte of raw on its own (no sequence starts there).
size_t take_lone_byte() {
    uint8_t b = static_cast<uint8_t>(s.raw[0]);
    if (b < 0x80) push_key(&b, 1); // Esc (27) and other bytes; above 127: dropped
    return 1;
}

void parse_terminal_bytes(bool complete) {
    KeyParseOptions options = term_parse_options();
    options.complete = complete;
    while (!s.raw.empty()) {
        ParsedKey key;
        KeyParseResult r = key_parse(reinterpret_cast<const uint8_t*>(s.raw.data()), s.raw.size(), options, &key);
        size_t used;
        if (r == KEY_PARSE_NEED_MORE && !complete) {
            if (s.waitSince < 0) s.waitSince = term_now_ms();
            return;
        }
        if (r == KEY_PARSE_KEY) {
            if (key.isMouse) {
                InputItem item;
                item.isMouse = true;
                item.mouse = key.mouse;
                s.items.push_back(item);
            } else if (key.count > 0) {
                push_key(key.bytes, key.count);
            } else if (key.refused) {
                con_put_byte(0x07); // typed, but code page 437 cannot hold it
            }
            used = static_cast<size_t>(key.length);
        } else {
            used = take_lone_byte();
        }
        s.raw.erase(0, used);
        s.waitSince = -1;
    }
    s.waitSince = -1;
}

bool wait_expired() { return s.waitSince >= 0 && term_now_ms() - s.waitSince >= kEscWaitMs; }

void parse_raw() {
    bool complete = s.rawComplete || s.ended || wait_expired();
    if (s.rawIsTerminal)
        parse_terminal_bytes(complete);
    else
        split_dos_bytes(complete);
}

// Reads one chunk of what the host descriptor has now, without waiting;
// true when a whole chunk came (more may be there).
bool read_host_chunk() {
    int fd = term_input_fd();
    struct pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) return false;
    if ((pfd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
    char buf[kReadChunk];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        s.raw.append(buf, static_cast<size_t>(n));
        return static_cast<size_t>(n) == sizeof buf;
    }
    if (n == 0) {
        // A terminal read returns 0 also when nothing is there (raw mode has no
        // minimum): only a hang-up ends it.
        if (!term_input_is_device() || (pfd.revents & POLLHUP)) s.ended = true;
    } else if (errno != EINTR && errno != EAGAIN) {
        s.ended = true;
    }
    return false;
}

// Terminal: takes what the descriptor has now (up to kMaxWaitingItems keys
// ahead of the reader).  A tail whose Esc wait has run out is decided first,
// by the time it came: what arrives after its wait never joins it (Esc, then
// x 100 ms later, is Esc and x, not Alt-X).  A sequence whose bytes come in
// two reads within the wait stays whole.  Redirected bytes have no timing:
// a chunk is read when no key is waiting.
void take_host_input() {
    s.rawIsTerminal = term_input_is_device();
    if (!s.rawIsTerminal) {
        if (s.items.empty()) read_host_chunk();
    } else {
        if (!s.raw.empty() && wait_expired()) parse_raw();
        while (s.items.size() < kMaxWaitingItems && read_host_chunk()) parse_raw();
    }
    if (!s.raw.empty()) parse_raw();
}

// Takes bursts of the script until one gives an item or the script is used
// up: a burst may hold no key at all (a sequence without a PC key, a byte
// that is dropped), and the input goes on after it.
void take_script_input() {
    while (s.items.empty() && s.raw.empty()) {
        std::string burst;
        bool terminal = true;
        if (!vterm_take_burst(&burst, &terminal)) return;
        s.raw = burst;
        s.rawIsTerminal = terminal;
        s.rawComplete = true;
        parse_raw();
    }
}

// Brings input in: from the script when no whole key is waiting, from the
// host descriptor at the start of every key.
void fill_items() {
    if (term_backend() == TermBackend::VIRTUAL) {
        take_script_input();
    } else if (!s.ended) {
        take_host_input();
    }
}

// Hands mouse reports at the head to the driver; true when one was taken.
bool deliver_head_mouse() {
    while (!s.items.empty() && s.items.front().isMouse) {
        MouseReport report = s.items.front().mouse;
        s.items.pop_front();
        if (mouse_deliver(report)) return true;
    }
    return false;
}

// The virtual script still holds bursts: the input goes on.
bool script_left() { return term_backend() == TermBackend::VIRTUAL && vterm_pending_input() != 0; }

bool nothing_left() { return s.ended && s.raw.empty() && s.items.empty() && s.keyTaken >= s.keyLength; }

// Blocks in poll(2) until input, a signal note, or the time is up.  Input
// is not waited for when no more can be taken in (keys held while the
// terminal is too small filled the buffer): only a signal note then ends
// the wait.
void wait_host(int timeoutMs) {
    struct pollfd pfd[2] = {{term_signal_fd(), POLLIN, 0}, {term_input_fd(), POLLIN, 0}};
    nfds_t count = s.items.size() < kMaxWaitingItems ? 2 : 1;
    int n = poll(pfd, count, timeoutMs);
    if (n > 0 && (pfd[0].revents & POLLIN)) video_handle_signal_notes();
}

// While the terminal is too small to show the screen, keys are taken into
// the buffer but not handed out: the program waits, and they reach it
// once the terminal is large enough again.  At the end of the input (a
// terminal that hung up) they are handed out, so that the program still
// acts on them and then meets the end.
bool keys_held() { return video_too_small() && !s.ended; }

} // namespace

void console_state_reset() { s = ConsoleState(); }

bool con_stdin_is_device() { return term_input_is_device(); }

int con_poll_byte() {
    term_backend();
    if (s.keyTaken < s.keyLength) {
        uint8_t b = s.key[s.keyTaken++];
        if (s.keyTaken == s.keyLength) s.keyEndPending = true;
        return b;
    }
    if (s.keyEndPending) {
        s.keyEndPending = false;
        return -1;
    }
    if (keys_held()) {
        fill_items();
        return -1;
    }
    do {
        fill_items();
        if (deliver_head_mouse()) return -1;
    } while (s.items.empty() && script_left()); // past reports no handler takes
    if (s.items.empty()) return -1;
    InputItem item = s.items.front();
    s.items.pop_front();
    s.key[0] = item.bytes[0];
    s.key[1] = item.bytes[1];
    s.keyLength = item.count;
    s.keyTaken = 1;
    if (s.keyTaken == s.keyLength) s.keyEndPending = true;
    return s.key[0];
}

int con_wait_input(int timeout_ms) {
    TermBackend backend = term_backend();
    if (backend == TermBackend::HOST) term_take_modes();
    vid_present();
    int64_t deadline = timeout_ms >= 0 ? term_now_ms() + timeout_ms : -1;
    for (;;) {
        fill_items();
        if (s.keyTaken < s.keyLength) return 1;
        if (keys_held()) {
            if (backend == TermBackend::VIRTUAL && !vterm_run_held_hook()) return timeout_ms >= 0 ? 0 : -1;
            if (backend == TermBackend::HOST) {
                int64_t now = term_now_ms();
                if (deadline >= 0 && now >= deadline) return 0;
                wait_host(deadline >= 0 ? static_cast<int>(deadline - now) : -1);
            }
            continue;
        }
        if (deliver_head_mouse()) return 1;
        if (!s.items.empty()) return 1;
        if (nothing_left()) return -1;
        if (backend == TermBackend::VIRTUAL) {
            if (script_left()) continue;
            // The script is used up: the hook feeds more, or the input ends.
            if (!vterm_run_idle_hook()) {
                s.ended = true;
                return -1;
            }
            continue;
        }
        int64_t now = term_now_ms();
        if (deadline >= 0 && now >= deadline) return 0;
        int wait = deadline >= 0 ? static_cast<int>(deadline - now) : -1;
        if (s.waitSince >= 0) {
            int rest = static_cast<int>(s.waitSince + kEscWaitMs - now);
            if (rest < 0) rest = 0;
            if (wait < 0 || rest < wait) wait = rest;
        }
        wait_host(wait);
    }
}

bool con_input_ended() {
    term_backend();
    return nothing_left();
}

void con_flush_input() {
    if (!term_input_is_device()) return;
    if (term_backend() == TermBackend::HOST) {
        read_host_chunk();
        while (!s.ended && !s.raw.empty()) {
            s.raw.clear();
            read_host_chunk();
        }
    }
    s.raw.clear();
    s.items.clear();
    s.keyTaken = s.keyLength = 0;
    s.keyEndPending = false;
    s.waitSince = -1;
}

void con_put_byte(uint8_t byte) {
    if (term_backend() == TermBackend::VIRTUAL) {
        vterm_note_console_byte(byte);
        return;
    }
    term_write(std::string(1, static_cast<char>(byte)));
}
