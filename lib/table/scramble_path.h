// The engine's choice among the scrambler's ways of doing the same work.
// Every way gives the same bytes; the fastest the processor has is taken
// unless a test asks for another, so that the ways other processors take
// are checked here too.
#ifndef KOVA_TABLE_SCRAMBLE_PATH_H
#define KOVA_TABLE_SCRAMBLE_PATH_H

enum class ScramblePath {
    fastest, // the fastest of the ways below this processor has
    wide,    // 64-byte vectors with byte permutes and the instructions below, then gfni
    gfni,    // 16-byte vectors, byte rotations by Galois field instructions
    vector,  // 16-byte vectors, byte rotations by shifts and masks
    word,    // 8-byte words
    byte,    // one byte at a time
};

// Whether this build and processor can take `path`.
bool scramble_path_available(ScramblePath path);

// Makes scramble, unscramble and unscramble_copy take `path` (one that is
// available) and returns the path taken before.
ScramblePath set_scramble_path(ScramblePath path);

#endif
