// Services the converter's driver offers to every conversion: numbered
// messages, the error count, the temporary file, replacing a source by its
// converted form, fatal stops and the files the interrupt handler closes.
#ifndef KOVA_PTOZ_PTOZ_H
#define KOVA_PTOZ_PTOZ_H

#include <string>

// The fixed temporary name of the conversions ("ztmp_tmp.$$$"); its
// characters make part of a converted table's scrambleKey.
extern const char* const PTOZ_TEMPORARY;

// Writes message `number` of the catalogue and a newline to standard error;
// with a name: the text, ": ", the name and a newline.  Not counted.
void print_message(int number, const char* name = nullptr);

// A file name as the messages show it: on a terminal with its control
// characters shown visibly (visible_text), so that a name cannot drive it.
std::string shown_name(const std::string& name);

// Counts one diagnostic: the run then ends with status 1.
void ptoz_count_error();
int ptoz_error_count();

// Creates the temporary file of a conversion in the source's own folder
// with create-new: "ztmp_tmp.$$$" when that name is free, else a free name
// of its pattern (create_temporary_file).  Its name, ptoz_temporary(), is
// the one the conversion's messages and replace_source use.  The open
// handle, or -1.
int ptoz_create_temporary(const char* source);
const char* ptoz_temporary();

// Replaces `source` by the converted file ptoz_temporary() (complete and
// synced): the source is kept as its backup (extension "bak", an older
// backup replaced) and the converted file takes the source's name, so the
// name always holds the original or the converted file (replace_file).
// When a step fails a counted diagnostic says where the converted file and
// the original are, and the result is -1; otherwise 0.
int replace_source(const char* source);

// Prints message 38 or 46 and ends the program with status 1.
[[noreturn]] void ptoz_fatal(int message);

// Files a conversion has open, closed by the interrupt handler.
void ptoz_track_file(int handle);
void ptoz_untrack_file(int handle);

#endif
