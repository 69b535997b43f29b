// The dialogue's state and the help dispatch of the inputs.
#include "dialogue.h"

void dialogue_reset() { dialogue() = DialogueState(); }

void helpForInput(void*) {
    if (dialogue().helpContext >= TOPIC_TERM_LINE) showHelp(dialogue().helpContext);
}
