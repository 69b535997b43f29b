// The character set of the text files users exchange with Linux tools (the
// dictionary program's definition files).  Stored data stays in code page
// 437; these files are read as UTF-8 when they are valid UTF-8, and written
// in the locale's character set.  KOVA_CODEPAGE=437 in the environment
// makes them code page 437 both ways, for exchange with a DOS installation.
#ifndef KOVA_PLATFORM_TEXT_CHARSET_H
#define KOVA_PLATFORM_TEXT_CHARSET_H

// The locale names UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty says "UTF-8" or "utf8" (any letter case).
bool host_locale_utf8();

// False when KOVA_CODEPAGE is 437: every file is then code page 437.
bool text_files_read_utf8();

// Written in UTF-8: the locale is UTF-8 and KOVA_CODEPAGE is not 437.
bool text_files_written_utf8();

#endif
