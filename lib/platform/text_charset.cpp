// The character set of exchanged text files, from the environment.
#include "text_charset.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The exact value "437" overrides the locale for both directions; with any other value reading
// allows UTF-8 and the locale alone decides writing.
bool forced_cp437() {
    const char* v = std::getenv("KOVA_CODEPAGE");
    return v != nullptr && std::strcmp(v, "437") == 0;
}

} // namespace

bool host_locale_utf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v == nullptr || *v == '\0') continue;
        std::string s;
        // tolower is undefined for negative values, which a plain char above 127 may be.
        for (const char* p = v; *p; ++p) s += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        // The first non-empty variable settles it: LC_ALL=C gives false even with
        // LANG=en_US.UTF-8.
        return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
    }
    return false;
}

bool text_files_read_utf8() { return !forced_cp437(); }

bool text_files_written_utf8() { return host_locale_utf8() && !forced_cp437(); }
