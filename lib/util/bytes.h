// Little-endian integers in byte buffers, the form of every file format of
// the system.  Read and written byte by byte, never by casting a struct onto
// a buffer, so alignment and host byte order play no part.
#ifndef KOVA_UTIL_BYTES_H
#define KOVA_UTIL_BYTES_H

#include <cstdint>

inline unsigned get2(const uint8_t* p) { return p[0] | (p[1] << 8); }

inline uint32_t get4(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void put2(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void put4(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

#endif
