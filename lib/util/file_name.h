// File names: building names from a name and a mode, and the fixed
// temporary names.
//
// The mode byte of build_file_name holds three 2-bit fields:
//
//   bits 4-5  directory   (everything up to and including the last "/", "\" or ":")
//   bits 6-7  base name   (the rest up to the first ".")
//   bits 2-3  extension   (what follows that ".")
//   bits 0-1  unused
//
// and each field one action:
//
//   0  keep the component of the name
//   1  leave it out
//   2  use the next argument instead (an empty argument leaves it out)
//   3  keep the component if the name has it, else use the next argument
//      (which is consumed either way)
//
// Arguments are consumed in the order directory, base name, extension, one
// for each field whose action is 2 or 3.  The result is the directory (cut
// to file_name_directory_limit()), a "\" when it does not end in a
// separator, at most 8 characters of base name, and "." plus at most 3
// characters of extension; the "." is left out when the directory and base
// name fields are both 1.  A result longer than FILE_NAME_MAX is cut.
// The actions and the modes in use have names below.
#ifndef KOVA_UTIL_FILE_NAME_H
#define KOVA_UTIL_FILE_NAME_H

#include <string>
#include <string_view>

enum { FILE_NAME_MAX = 79 }; // buffers hold FILE_NAME_MAX + 1

// The actions of the three fields, to be or-ed together (0 keeps all).
enum : int {
    FILE_NAME_DIRECTORY_OUT = 0x10,
    FILE_NAME_DIRECTORY_GIVEN = 0x20,
    FILE_NAME_DIRECTORY_DEFAULT = 0x30,
    FILE_NAME_BASE_OUT = 0x40,
    FILE_NAME_BASE_GIVEN = 0x80,
    FILE_NAME_BASE_DEFAULT = 0xC0,
    FILE_NAME_EXTENSION_OUT = 0x04,
    FILE_NAME_EXTENSION_GIVEN = 0x08,
    FILE_NAME_EXTENSION_DEFAULT = 0x0C,
};

// The modes in use.
enum : int {
    FILE_NAME_AS_IS = 0x00,                                                           // the name cut to 8.3
    FILE_NAME_DEFAULT_EXTENSION = FILE_NAME_EXTENSION_DEFAULT,                        // 0x0C
    FILE_NAME_REPLACE_EXTENSION = FILE_NAME_EXTENSION_GIVEN,                          // 0x08
    FILE_NAME_NO_DIRECTORY = FILE_NAME_DIRECTORY_OUT,                                 // 0x10
    FILE_NAME_REPLACE_DIRECTORY = FILE_NAME_DIRECTORY_GIVEN,                          // 0x20
    FILE_NAME_BASE_ONLY = FILE_NAME_DIRECTORY_OUT | FILE_NAME_EXTENSION_OUT,          // 0x14
    FILE_NAME_EXTENSION_ONLY = FILE_NAME_DIRECTORY_OUT | FILE_NAME_BASE_OUT,          // 0x50
    FILE_NAME_DIRECTORY_ONLY = FILE_NAME_BASE_OUT | FILE_NAME_EXTENSION_OUT,          // 0x44
    FILE_NAME_NEW_BASE_NO_EXTENSION = FILE_NAME_BASE_GIVEN | FILE_NAME_EXTENSION_OUT, // 0x84
};

// `out` null -> one static buffer, overwritten by the next such call.
char* build_file_name(char* out, int mode, const char* name, const char* arg1 = nullptr, const char* arg2 = nullptr,
                      const char* arg3 = nullptr);

// Sets the cut of the directory component (FILE_NAME_MAX by default, the
// converter uses 66); returns the previous value; 0 only queries.
int file_name_directory_limit(int limit);

// True when build_file_name keeps `name` as it stands (mode 0): no
// component cut to 8.3, no directory or whole name cut.  A longer host name,
// once cut, would stand for another file ("customers.itb" for
// "customer.itb"), so the programs refuse such names rather than cut them.
bool file_name_kept_whole(const char* name);

// The folder part of a name: up to and including its last "/", "\" or
// ":" ("" when it has none), and the rest, the name of the file itself.
// Neither is cut.
std::string file_name_folder(std::string_view name);
std::string file_name_last_part(std::string_view name);

// The first four characters of `prefix` followed by "_tmp.$$$" ("ztmp" ->
// "ztmp_tmp.$$$"); no directory, so the file lies in the current directory.
// `out` null -> static buffer.
char* temporary_name(char* out, const char* prefix);

#endif
