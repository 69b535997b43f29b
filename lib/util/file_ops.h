// Search path, unique temporary files, file copy and file move.
#ifndef KOVA_UTIL_FILE_OPS_H
#define KOVA_UTIL_FILE_OPS_H

// Finds a companion file.  A name that begins with "/" or "\" or holds a
// ":" is only tested as given (and returned itself when it exists).  Any
// other name is looked for, in this order, in the current directory, in
// each element of `pathList` (separated by ":", as the host's PATH), in the
// installed data folder (the one the build was configured for, then the one
// beside the running program: <its folder>/../share/kova) and in the folder
// of the running program.  Returns
// the caller's name, a static buffer overwritten by the next call, or null.
// Found names are full names, except in a current directory too deep for a
// DOS name with the name after it: there the name itself is returned.
const char* find_on_path(const char* name, const char* pathList);

// Test hook: the installed data folder find_on_path looks in; null puts
// the built-in folder back.
void find_on_path_set_data_dir(const char* dir);

// Turns a name whose base name ends in four placeholder characters
// ("fcpyXXXX") into the name of a new, empty file that did not exist
// before: the placeholders become a 16-bit counter in four lower-case hex
// digits (started from the start-up clock, counting down).  The result is
// written back into `templ` (a buffer of FILE_NAME_MAX + 1) and returned;
// null when no file could be created.
char* unique_temp_name(char* templ);

// Test hook: forget the counter, so the next call starts from `start`.
void unique_temp_name_reset(unsigned start);

// Replaces `destination` by a byte-for-byte copy of `source`, written under
// a temporary name in the destination's folder and then renamed into place.
// 0, or -1 with the destination untouched.
int copy_file(const char* source, const char* destination);

// Writes every byte of the open file `source` into the file `temp` (created
// or truncated, given the source's permission bits), flushed to the disk and
// closed: the step of a copy before it takes its final name.  0, or -1 with
// `temp` removed when this call created it.
int write_file_copy(int source, const char* temp);

// Gives the file the destination name: a rename, or where that cannot be
// done (another file system) a copy and the deletion of the source.  0 or -1.
int move_file(const char* source, const char* destination);

#endif
