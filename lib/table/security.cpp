// The security scheme: effective key and scrambler.
#include "table/security.h"

#include "table/scramble_path.h"

#include <bit>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

uint8_t rotate_left(uint8_t value) {
    return static_cast<uint8_t>((value << SCRAMBLE_ROTATION) | (value >> (8 - SCRAMBLE_ROTATION)));
}

uint8_t rotate_right(uint8_t value) {
    return static_cast<uint8_t>((value >> SCRAMBLE_ROTATION) | (value << (8 - SCRAMBLE_ROTATION)));
}

// Rotates each byte of a word left by r (0 to 7) bits.
uint64_t rotate_bytes(uint64_t w, unsigned r) {
    if (r == 0) return w;
    const uint64_t high = 0x0101010101010101ull * static_cast<uint8_t>(0xFFu << r);
    return ((w << r) & high) | ((w >> (8 - r)) & ~high);
}

// carry[c]: byte i holds c rotated i + 1 times.
const uint64_t* carry_table() {
    static const struct Table {
        uint64_t word[256];
        Table() {
            for (unsigned c = 0; c < 256; ++c) {
                uint64_t w = 0;
                uint8_t b = static_cast<uint8_t>(c);
                for (unsigned i = 0; i < 8; ++i) {
                    b = rotate_left(b);
                    w |= static_cast<uint64_t>(b) << (8 * i);
                }
                word[c] = w;
            }
        }
    } table;
    return table.word;
}

} // namespace

uint8_t secured_key(uint8_t scrambleKey, uint16_t security) {
    unsigned key = (scrambleKey + (security & 0xFFu) + (security >> 8)) & 0xFFu;
    if (key < SECURITY_LOWER_BOUND) key += SECURITY_ADDEND;
    return static_cast<uint8_t>(key);
}

uint8_t effective_key(uint8_t scrambleKey, uint8_t kindByte, uint16_t security) {
    if (kindByte & 0x80) return secured_key(scrambleKey, security);
    return scrambleKey;
}

#if defined(__GNUC__)
namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Halves8 __attribute__((vector_size(16)));
typedef uint64_t Words2 __attribute__((vector_size(16)));
typedef uint32_t Words4 __attribute__((vector_size(16)));

// Each byte rotated left by R (a constant, 0 to 7) bits, with shifts of
// 16-bit lanes (the vector units have none for bytes) and masks that keep
// each byte's own bits.
template <unsigned R>
Bytes16 rotate_16(Bytes16 v) {
    if constexpr (R == 0) {
        return v;
    } else {
        constexpr uint16_t high = static_cast<uint8_t>(0xFFu << R) * 0x0101u;
        const Halves8 h = std::bit_cast<Halves8>(v);
        return std::bit_cast<Bytes16>(((h << R) & high) | ((h >> (8 - R)) & static_cast<uint16_t>(~high)));
    }
}

// The bytes moved N places up (towards byte 15), zeros coming in.
template <int N>
Bytes16 shift_up_16(Bytes16 v) {
    const Bytes16 zero = {};
#if defined(__clang__)
    if constexpr (N == 1)
        return __builtin_shufflevector(v, zero, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    else if constexpr (N == 2)
        return __builtin_shufflevector(v, zero, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
    else if constexpr (N == 4)
        return __builtin_shufflevector(v, zero, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    else
        return __builtin_shufflevector(v, zero, 16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7);
#else
    if constexpr (N == 1)
        return __builtin_shuffle(v, zero, Bytes16{16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    else if constexpr (N == 2)
        return __builtin_shuffle(v, zero, Bytes16{16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    else if constexpr (N == 4)
        return __builtin_shuffle(v, zero, Bytes16{16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    else
        return __builtin_shuffle(v, zero, Bytes16{16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7});
#endif
}

// The scan of 16 bytes: what they would be scrambled after a stored byte
// of zero bits, which does not wait for the block before.
Bytes16 scan_16(Bytes16 plain) {
    constexpr unsigned r1 = SCRAMBLE_ROTATION % 8, r2 = (2 * SCRAMBLE_ROTATION) % 8, r4 = (4 * SCRAMBLE_ROTATION) % 8,
                       r8 = (8 * SCRAMBLE_ROTATION) % 8;
    Bytes16 z = ~plain;
    z ^= rotate_16<r1>(shift_up_16<1>(z));
    z ^= rotate_16<r2>(shift_up_16<2>(z));
    z ^= rotate_16<r4>(shift_up_16<4>(z));
    z ^= rotate_16<r8>(shift_up_16<8>(z));
    return z;
}

// The blocks of a scramble, 16 bytes at a time, with the scan `Scan`.  The
// chain from block to block is only the last byte: the scan's, XOR byte 7
// of the carry, which is the stored byte before the block itself (a byte
// rotated eight times is itself, so bytes 8-15 take the rotations of bytes
// 0-7).  Taken from `previous`, not from the carry, the chain waits for no
// table look-up.  Reads `plain`, writes `out` (which may be `plain`).
// Returns the bytes done.
template <Bytes16 (*Scan)(Bytes16)>
[[gnu::always_inline]] inline size_t scramble_blocks(uint8_t* out, const uint8_t* plain, size_t length,
                                                     uint8_t* previous, const uint64_t* carry) {
    size_t i = 0;
    uint8_t last = *previous;
    for (; i + 16 <= length; i += 16) {
        Bytes16 block;
        std::memcpy(&block, plain + i, 16);
        block = Scan(block);
        const uint64_t rotations = carry[last];
        last = static_cast<uint8_t>((std::bit_cast<Halves8>(block)[7] >> 8) ^ last);
        block ^= std::bit_cast<Bytes16>(Words2{rotations, rotations});
        std::memcpy(out + i, &block, 16);
    }
    *previous = last;
    return i;
}

#if defined(__x86_64__) || defined(__i386__)
// Processors with the Galois field instructions rotate the bytes of a
// vector in one instruction (an affine transformation by a bit matrix),
// which makes the scan's rotations a third of its instructions fewer.
bool has_gfni() {
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (c & bit_GFNI) != 0;
    }();
    return has;
}

// The matrix that rotates each byte left by r bits: byte 7 - i of the word
// picks the source bit of result bit i.
constexpr uint64_t rotation_matrix(unsigned r) {
    uint64_t m = 0;
    for (unsigned i = 0; i < 8; ++i) m |= static_cast<uint64_t>(1u << ((i + 8 - r) % 8)) << (8 * (7 - i));
    return m;
}

template <unsigned R>
[[gnu::target("gfni")]] inline Bytes16 rotate_16_gfni(Bytes16 v) {
    if constexpr (R == 0) {
        return v;
    } else {
        const __m128i m = _mm_set1_epi64x(static_cast<long long>(rotation_matrix(R)));
        return std::bit_cast<Bytes16>(_mm_gf2p8affine_epi64_epi8(std::bit_cast<__m128i>(v), m, 0));
    }
}

// scan_16 with those rotations.
[[gnu::target("gfni")]] inline Bytes16 scan_16_gfni(Bytes16 plain) {
    constexpr unsigned r1 = SCRAMBLE_ROTATION % 8, r2 = (2 * SCRAMBLE_ROTATION) % 8, r4 = (4 * SCRAMBLE_ROTATION) % 8,
                       r8 = (8 * SCRAMBLE_ROTATION) % 8;
    Bytes16 z = ~plain;
    z ^= rotate_16_gfni<r1>(shift_up_16<1>(z));
    z ^= rotate_16_gfni<r2>(shift_up_16<2>(z));
    z ^= rotate_16_gfni<r4>(shift_up_16<4>(z));
    z ^= rotate_16_gfni<r8>(shift_up_16<8>(z));
    return z;
}

[[gnu::target("gfni")]] size_t scramble_blocks_gfni(uint8_t* out, const uint8_t* plain, size_t length,
                                                    uint8_t* previous, const uint64_t* carry) {
    return scramble_blocks<scan_16_gfni>(out, plain, length, previous, carry);
}

// Processors that also have 64-byte vectors with byte permutes do blocks of
// 64 bytes, and what is left of a buffer as the others.
bool has_wide_gfni() {
    static const bool has = [] {
        __builtin_cpu_init(); // also when called before the constructors that set it up
        return has_gfni() && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    }();
    return has;
}

#define WIDE_TARGET gnu::target("avx512f,avx512bw,avx512vbmi,gfni")

// The compiler's own definitions of these instructions start from an
// undefined vector, which some versions take for an uninitialized one.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

template <unsigned R>
[[WIDE_TARGET]] inline __m512i rotate_64(__m512i v) {
    if constexpr (R == 0)
        return v;
    else
        return _mm512_gf2p8affine_epi64_epi8(v, _mm512_set1_epi64(static_cast<long long>(rotation_matrix(R))), 0);
}

// The bytes moved N places up (towards byte 63), zeros coming in.
template <int N>
[[WIDE_TARGET]] inline __m512i shift_up_64(__m512i v) {
    if constexpr (N % 8 == 0) {
        return _mm512_alignr_epi64(v, _mm512_setzero_si512(), 8 - N / 8);
    } else {
        alignas(64) static constexpr auto index = [] {
            struct {
                uint8_t b[64];
            } x{};
            for (int i = 0; i < 64; ++i) x.b[i] = static_cast<uint8_t>(i >= N ? i - N : 0);
            return x;
        }();
        return _mm512_maskz_permutexvar_epi8(~0ull << N, _mm512_load_si512(&index), v);
    }
}

// scan_16 over 64 bytes.  A byte rotated eight times is itself, so the
// steps of 8 bytes and more rotate nothing.
[[WIDE_TARGET]] inline __m512i scan_64(__m512i plain) {
    constexpr unsigned R = SCRAMBLE_ROTATION;
    __m512i z = _mm512_ternarylogic_epi64(plain, plain, plain, 0x55); // NOT
    z = _mm512_xor_si512(z, rotate_64<R % 8>(shift_up_64<1>(z)));
    z = _mm512_xor_si512(z, rotate_64<(2 * R) % 8>(shift_up_64<2>(z)));
    z = _mm512_xor_si512(z, rotate_64<(4 * R) % 8>(shift_up_64<4>(z)));
    z = _mm512_xor_si512(z, rotate_64<(8 * R) % 8>(shift_up_64<8>(z)));
    z = _mm512_xor_si512(z, rotate_64<(16 * R) % 8>(shift_up_64<16>(z)));
    z = _mm512_xor_si512(z, rotate_64<(32 * R) % 8>(shift_up_64<32>(z)));
    return z;
}

// Byte i of the result: the byte repeated in each word of `repeated`,
// rotated left i % 8 + 1 times (a field of 8 bits picked from the word at
// the offset of the matching right rotation).
[[WIDE_TARGET]] inline __m512i carry_rotations(__m512i repeated) {
    alignas(64) static constexpr auto offsets = [] {
        struct {
            uint8_t b[64];
        } x{};
        for (unsigned i = 0; i < 64; ++i)
            x.b[i] = static_cast<uint8_t>((8 - ((i % 8 + 1) * SCRAMBLE_ROTATION) % 8) % 8);
        return x;
    }();
    return _mm512_multishift_epi64_epi8(_mm512_load_si512(&offsets), repeated);
}

// 64 bytes loaded as the four 16-byte pieces a record is copied in
// (copy_record), so that each load is served from the store before it.
[[WIDE_TARGET]] inline __m512i load_in_pieces(const uint8_t* p) {
    const __m512i low = _mm512_castsi256_si512(
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), 1));
    const __m256i high =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 1);
    return _mm512_inserti64x4(low, high, 1);
}

// 64 bytes stored as four 16-byte pieces, so that the caller's loads of
// the fields in them are served from the stores at once (a wider store
// holds such a load up until it has reached the cache).
[[WIDE_TARGET]] inline void store_in_pieces(uint8_t* p, __m512i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_castsi512_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm512_extracti32x4_epi32(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), _mm512_extracti32x4_epi32(v, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), _mm512_extracti32x4_epi32(v, 3));
}

// The blocks of a scramble, 64 bytes at a time, as scramble_blocks.  The
// chain from block to block is the stored byte before the block, held in
// every byte of a vector: the next one is it XOR the scan's last byte
// (rotated 64 times, it is itself).  Returns the bytes done.
[[WIDE_TARGET]] size_t scramble_wide_blocks(uint8_t* out, const uint8_t* plain, size_t length, uint8_t* previous) {
    const __m512i last = _mm512_set1_epi8(63);
    __m512i before = _mm512_set1_epi8(static_cast<char>(*previous));
    size_t i = 0;
    for (; i + 64 <= length; i += 64) {
        const __m512i scanned = scan_64(load_in_pieces(plain + i));
        _mm512_storeu_si512(out + i, _mm512_xor_si512(scanned, carry_rotations(before)));
        before = _mm512_xor_si512(before, _mm512_permutexvar_epi8(last, scanned));
    }
    *previous = static_cast<uint8_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(before)));
    return i;
}

// NOT c XOR the rotation of `before`.
[[WIDE_TARGET]] inline __m512i plain_64(__m512i c, __m512i before) {
    const __m512i rotated = rotate_64<SCRAMBLE_ROTATION % 8>(before);
    return _mm512_ternarylogic_epi64(c, rotated, rotated, 0xC3);
}

// unscramble_copy of 64 bytes or more, 64 bytes at a time from the end.
// The first block takes the key's byte before it; when the length is not a
// multiple of 64 it overlaps the block after it, whose bytes it stores
// again, the same ones.  It is loaded first, as the blocks after it
// overwrite its end in an unscramble in place.
[[WIDE_TARGET]] void unscramble_wide_blocks(uint8_t* out, const uint8_t* stored, size_t length, uint8_t key) {
    const __m512i c = _mm512_loadu_si512(stored);
    for (size_t i = length; i > 64; i -= 64)
        store_in_pieces(out + i - 64,
                        plain_64(_mm512_loadu_si512(stored + i - 64), _mm512_loadu_si512(stored + i - 65)));
    alignas(64) static constexpr auto index = [] {
        struct {
            uint8_t b[64];
        } x{};
        x.b[0] = 64; // byte 0 of the second source: the key's byte
        for (int k = 1; k < 64; ++k) x.b[k] = static_cast<uint8_t>(k - 1);
        return x;
    }();
    const __m512i before =
        _mm512_permutex2var_epi8(c, _mm512_load_si512(&index), _mm512_set1_epi8(static_cast<char>(rotate_right(key))));
    store_in_pieces(out, plain_64(c, before));
}
#pragma GCC diagnostic pop
#endif

} // namespace
#endif

namespace {

ScramblePath requested_path = ScramblePath::fastest;

bool gfni_available() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return has_gfni();
#else
    return false;
#endif
}

bool wide_available() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return has_wide_gfni();
#else
    return false;
#endif
}

bool vector_available() {
#if defined(__GNUC__)
    return kLittleEndian;
#else
    return false;
#endif
}

// The path asked for, or the fastest there is.
ScramblePath resolve_path() {
    if (requested_path != ScramblePath::fastest) return requested_path;
    if (wide_available()) return ScramblePath::wide;
    if (gfni_available()) return ScramblePath::gfni;
    if (vector_available()) return ScramblePath::vector;
    return kLittleEndian ? ScramblePath::word : ScramblePath::byte;
}

// The path every call takes, resolved as the program starts and again when
// a test asks for another.  A call made before that (from another
// constructor) finds `fastest`, which goes the way of the words: the same
// bytes.
ScramblePath activePath = resolve_path();

ScramblePath chosen_path() { return activePath; }

[[maybe_unused]] bool uses_vectors(ScramblePath path) {
    return path == ScramblePath::wide || path == ScramblePath::gfni || path == ScramblePath::vector;
}

} // namespace

bool scramble_path_available(ScramblePath path) {
    switch (path) {
    case ScramblePath::wide: return wide_available();
    case ScramblePath::gfni: return gfni_available();
    case ScramblePath::vector: return vector_available();
    case ScramblePath::word: return kLittleEndian;
    case ScramblePath::fastest:
    case ScramblePath::byte: return true;
    }
    return false;
}

ScramblePath set_scramble_path(ScramblePath path) {
    const ScramblePath before = requested_path;
    if (scramble_path_available(path)) requested_path = path;
    activePath = resolve_path();
    return before;
}

namespace {

// Scrambling is the recurrence c[i] = rot(c[i-1]) XOR NOT x[i], where
// rot(c[-1]) is the key.  It is linear, so 64, 16 or 8 bytes are done at a
// time: a prefix scan inside the block, which does not wait for the block
// before, then the rotations of the stored byte before it.
//
// A scramble into `out` by `path` (the wide path's takes buffers shorter
// than 64 bytes only).  Out of line, so that the entry points stay short.
[[gnu::noinline]] void scramble_from(uint8_t* out, const uint8_t* plain, size_t length, uint8_t key,
                                     ScramblePath path) {
    size_t i = 0;
    uint8_t previous = rotate_right(key);
    constexpr unsigned r1 = SCRAMBLE_ROTATION % 8, r2 = (2 * SCRAMBLE_ROTATION) % 8, r4 = (4 * SCRAMBLE_ROTATION) % 8;
    const uint64_t* carry = carry_table();
    // Each step reads `plain` and writes `out`: the bytes are not copied
    // first, so that no load waits on a copy's wider stores.
#if defined(__GNUC__)
#if defined(__x86_64__) || defined(__i386__)
    if ((path == ScramblePath::wide || path == ScramblePath::gfni) && length - i >= 16)
        i += scramble_blocks_gfni(out + i, plain + i, length - i, &previous, carry);
#endif
    if (path == ScramblePath::vector) i = scramble_blocks<scan_16>(out, plain, length, &previous, carry);
#endif
    for (; path != ScramblePath::byte && i + 8 <= length; i += 8) {
        uint64_t z;
        std::memcpy(&z, plain + i, 8);
        z = ~z;
        z ^= rotate_bytes(z << 8, r1);
        z ^= rotate_bytes(z << 16, r2);
        z ^= rotate_bytes(z << 32, r4);
        z ^= carry[previous];
        std::memcpy(out + i, &z, 8);
        previous = static_cast<uint8_t>(z >> 56);
    }
    uint8_t state = rotate_left(previous);
    for (; i < length; ++i) {
        uint8_t stored = static_cast<uint8_t>(state ^ static_cast<uint8_t>(~plain[i]));
        out[i] = stored;
        state = rotate_left(stored);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// A buffer of 64 bytes or more: its 64-byte blocks, then, when its length
// is not a multiple of 64, its last 64 bytes as one block more, which
// stores the end of the block before again, the same bytes.  The plain
// bytes of that block are loaded first, as the blocks before overwrite
// them in a scramble in place.
[[WIDE_TARGET]] void scramble_wide(uint8_t* out, const uint8_t* plain, size_t length, uint8_t key) {
    const __m512i lastPlain = load_in_pieces(plain + length - 64);
    uint8_t previous = rotate_right(key);
    if (scramble_wide_blocks(out, plain, length, &previous) == length) return;
    const __m512i before = _mm512_set1_epi8(static_cast<char>(out[length - 65]));
    _mm512_storeu_si512(out + length - 64, _mm512_xor_si512(scan_64(lastPlain), carry_rotations(before)));
}
#endif

#if defined(__GNUC__)

Bytes16 plain_16(Bytes16 c, Bytes16 before) {
    constexpr int left = SCRAMBLE_ROTATION, right = 8 - SCRAMBLE_ROTATION;
    return ~c ^ ((before << left) | (before >> right));
}

// Plain bytes of the 16 stored bytes at `stored`, whose stored byte before
// it is stored[-1].
void unscramble_16(uint8_t* out, const uint8_t* stored) {
    Bytes16 c, before;
    std::memcpy(&c, stored, 16);
    std::memcpy(&before, stored - 1, 16);
    c = plain_16(c, before);
    std::memcpy(out, &c, 16);
}

// The first 16 bytes of a buffer: the byte before them is one whose
// rotation is the key.
void unscramble_first_16(uint8_t* out, const uint8_t* stored, uint8_t key) {
    Bytes16 c;
    std::memcpy(&c, stored, 16);
    // The key goes in as a word so that the vector is made in a register.
    const Words4 start = {kLittleEndian ? rotate_right(key) : static_cast<uint32_t>(rotate_right(key)) << 24, 0, 0, 0};
    const Bytes16 zero = {};
#if defined(__clang__)
    const Bytes16 shifted = __builtin_shufflevector(c, zero, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
#else
    const Bytes16 shifted = __builtin_shuffle(c, zero, Bytes16{16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
#endif
    c = plain_16(c, shifted | std::bit_cast<Bytes16>(start));
    std::memcpy(out, &c, 16);
}
#endif

// Unscrambling needs only stored bytes: plain byte i is NOT c[i] XOR
// rot(c[i-1]), with rot(c[-1]) the key.  Going from the end, the byte
// before each block is still the stored one even when `out` is `stored`,
// so blocks are done on their own, 64, 16 or 8 bytes at a time; the first block
// takes the key in place of a byte before it.
//
// unscramble_copy by `path` (the wide path's takes buffers shorter than
// 64 bytes only).  Out of line, so that the entry points
// stay short.
[[gnu::noinline]] void unscramble_start(uint8_t* out, const uint8_t* stored, size_t length, uint8_t key,
                                        ScramblePath path) {
    size_t i = length;
#if defined(__GNUC__)
    if (uses_vectors(path)) {
        for (; i > 16; i -= 16) unscramble_16(out + i - 16, stored + i - 16);
        if (i == 16) {
            unscramble_first_16(out, stored, key);
            return;
        }
    }
#endif
    const bool words = path != ScramblePath::byte;
    for (; words && i > 8; i -= 8) {
        uint64_t c, before;
        std::memcpy(&c, stored + i - 8, 8);
        std::memcpy(&before, stored + i - 9, 8); // byte k: the stored byte k - 1
        uint64_t plain = ~c ^ rotate_bytes(before, SCRAMBLE_ROTATION % 8);
        std::memcpy(out + i - 8, &plain, 8);
    }
    if (words && i == 8) {
        uint64_t c;
        std::memcpy(&c, stored, 8);
        uint64_t plain = ~c ^ rotate_bytes((c << 8) | rotate_right(key), SCRAMBLE_ROTATION % 8);
        std::memcpy(out, &plain, 8);
        return;
    }
    for (; i > 1; --i)
        out[i - 1] = static_cast<uint8_t>(static_cast<uint8_t>(~stored[i - 1]) ^ rotate_left(stored[i - 2]));
    if (i == 1) out[0] = static_cast<uint8_t>(static_cast<uint8_t>(~stored[0]) ^ key);
}

} // namespace

void scramble_copy(uint8_t* out, const uint8_t* plain, size_t length, uint8_t key) {
    const ScramblePath path = chosen_path();
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (path == ScramblePath::wide && length >= 64) return scramble_wide(out, plain, length, key);
#endif
    scramble_from(out, plain, length, key, path);
}

void unscramble_copy(uint8_t* out, const uint8_t* stored, size_t length, uint8_t key) {
    const ScramblePath path = chosen_path();
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (path == ScramblePath::wide && length >= 64) return unscramble_wide_blocks(out, stored, length, key);
#endif
    unscramble_start(out, stored, length, key, path);
}

void scramble(uint8_t* data, size_t length, uint8_t key) { scramble_copy(data, data, length, key); }

void unscramble(uint8_t* data, size_t length, uint8_t key) { unscramble_copy(data, data, length, key); }
