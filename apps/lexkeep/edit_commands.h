// The editing commands of the main menu: Create, Delete and Modify.  Each
// asks for terms until the user leaves it with FABORT; nothing reaches the
// disk before Quit.
#ifndef KOVA_LEXKEEP_EDIT_COMMANDS_H
#define KOVA_LEXKEEP_EDIT_COMMANDS_H

void createEntries();
void deleteEntries();
void modifyEntries();

#endif
