#include "convicf.h"

// Replaced by the context-file conversion as it lands.
int convicf(const char*, int) { return -1; }
