// The help compiler: turns the readable help source into the help file
// "lexkeep.hlp" (layout in apps/lexkeep/help_format.h).
//
// Source form: lines before the first topic line are comments.  A line
//   @topic N [title]
// starts topic N; the lines after it, up to the next topic line, are its
// text, one window line each (blank lines at the end of a topic are
// dropped, a CR before the line end is ignored).  Every topic from 1 to 21
// must be given exactly once, with at most 17 lines of at most 38
// characters, printable ASCII only.
#ifndef KOVA_TOOLS_HELP_COMPILER_H
#define KOVA_TOOLS_HELP_COMPILER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One text line in help file bytes: words and blank runs of the word table
// replaced by their token bytes, longest first.  No line end.
std::vector<uint8_t> compressHelpLine(std::string_view line);

// Compiles the source.  On success `file` holds the help file and `errors`
// is empty; otherwise `errors` holds one "name:line: what" message per
// fault and `file` is empty.
bool compileHelp(std::string_view source, const std::string& sourceName, std::vector<uint8_t>* file,
                 std::vector<std::string>* errors);

#endif
