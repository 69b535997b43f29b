// Services the converter's driver offers to every conversion: numbered
// messages, the error count, moving files, replacing a source by its
// converted form, fatal stops and the files the interrupt handler closes.
#ifndef KOVA_PTOZ_PTOZ_H
#define KOVA_PTOZ_PTOZ_H

// Name of the temporary output file of every conversion ("ztmp_tmp.$$$").
extern const char* const PTOZ_TEMPORARY;

// Writes message `number` of the catalogue and a newline to standard error;
// with a name: the text, ": ", the name and a newline.  Not counted.
void print_message(int number, const char* name = nullptr);

// Counts one diagnostic: the run then ends with status 1.
void ptoz_count_error();
int ptoz_error_count();

// Gives `source` the name `destination`: a rename, or else a copy through
// "fcpy_tmp" in the destination's directory.  0, or -1 with the source left
// as it was.
int ptoz_move_file(const char* source, const char* destination);

// Replaces `source` by the converted file PTOZ_TEMPORARY: the source becomes
// its backup (extension "bak", an older backup replaced), then the converted
// file takes the source's name.  When a move fails the replacement stops
// there, a counted diagnostic says where the converted file and the original
// are, and the result is -1; otherwise 0.
int replace_source(const char* source);

// Prints message 38 or 46 and ends the program with status 1.
[[noreturn]] void ptoz_fatal(int message);

// Files a conversion has open, closed by the interrupt handler.
void ptoz_track_file(int handle);
void ptoz_untrack_file(int handle);

#endif
