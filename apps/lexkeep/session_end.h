// The end of a session that the user did not choose: a signal that ends
// it (SIGHUP, SIGTERM, SIGQUIT) or a terminal that hung up.  The entries
// are saved as Quit saves them; where that fails they go to a recovery
// definition file, which the next start names.
#ifndef KOVA_LEXKEEP_SESSION_END_H
#define KOVA_LEXKEEP_SESSION_END_H

#include <string>

// From now on an ending signal saves the entries at the next wait for a
// key, gives the terminal back and ends the program with status 1.
void saveOnEndingSignals();

// The save of the ending handler, without the screen: true when the
// dictionary holds the entries (or, with none left, is deleted) or the
// recovery file does.
bool saveAtSessionEnd();

// The recovery file of the dictionary that an earlier run left, in the
// dictionary's folder or the home folder: its name, or empty.  One in the
// home folder is named "~/<name>", which the message line shows whole
// where the folder's path would be cut.
std::string recoveryFileLeft(const std::string& dictionaryPath);

#endif
