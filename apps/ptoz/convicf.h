// Conversion of context files (kind 4) and report templates (kind 6).
#ifndef KOVA_PTOZ_CONVICF_H
#define KOVA_PTOZ_CONVICF_H

// Converts the file `name` (".icf" added when it has no extension) in place,
// through the temporary file and the backup of the driver; its first byte
// decides between a context file and a report template.  0 when the
// converted file has replaced the source.  -1 on failure: an inconsistent
// file or check sum is still replaced (what was converted up to the fault
// takes the source's name, the source is the backup); a file that ends
// inside a record, or a read or write failure, leaves the source as it was.
// A file that cannot be opened, or exhausted memory, ends the program.
int convicf(const char* name, int kind);

// Puts the sheet settings and the sheet size, which carry over from one
// converted file to the next, back to their values at start-up.
void convicf_reset();

#endif
