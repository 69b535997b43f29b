// The program-wide state.
#include "lexkeep.h"

namespace {

Lexkeep g_lexkeep;

} // namespace

Lexkeep& lexkeep() { return g_lexkeep; }
void lexkeep_reset() { g_lexkeep = Lexkeep(); }
