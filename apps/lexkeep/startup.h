// The whole run of the dictionary program, from the command line to the
// exit status.
#ifndef KOVA_LEXKEEP_STARTUP_H
#define KOVA_LEXKEEP_STARTUP_H

// Start-up failures print their line on standard output and return 1;
// otherwise the main loop runs until Quit, whose status is returned (0, or
// 1 when the save failed).
int runLexkeep(int argc, char** argv);

#endif
