// The program-wide state and the help dispatch of the inputs.
#include "lexkeep.h"

#include "help.h"

namespace {

Lexkeep g_lexkeep;

} // namespace

Lexkeep& lexkeep() { return g_lexkeep; }
void lexkeep_reset() { g_lexkeep = Lexkeep(); }

void helpForInput(void*) {
    if (g_lexkeep.helpContext > HELP_FILES_MENU) showHelp(g_lexkeep.helpContext);
}
