// Conversion of context files (kind 4) and report templates (kind 6).
#ifndef KOVA_PTOZ_CONVICF_H
#define KOVA_PTOZ_CONVICF_H

// Converts the file `name` of older kind 4 or 6 in place, through the
// temporary file and the backup of the driver.  0 when the converted file has
// replaced the source, -1 when the source was left as it was.
int convicf(const char* name, int kind);

#endif
