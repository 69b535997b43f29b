// Conversion of older data tables (kind 1) and password files (kind 3).
#ifndef KOVA_PTOZ_CONVITB_H
#define KOVA_PTOZ_CONVITB_H

// Converts the older table `name` (default extension "itb") in place,
// through the temporary file and the backup of the driver; a converted
// "ppass.igu" then becomes "zpass.igu".  0 when the converted table has
// replaced the source, -1 when the source was left as it was.
int convitb(const char* name, int kind);

// The step after a successful conversion of "ppass.igu": the converted file
// becomes "zpass.igu" in the same directory, an earlier one becoming
// "zpass.bak".  Prints its own diagnostics; a failed move is counted.
void rename_password_file(const char* source);

#endif
