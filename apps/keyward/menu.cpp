// The menu of keyward.
#include "menu.h"

#include "login/line_input.h"

// Prints the numbered choices and turns the operator's answer into a number for the caller to act
// on. The two functions must be given the same offerSecurity, so that choice 8 is accepted just
// when it is listed.
void show_menu(bool offerSecurity) {
    say("\n\n\n                          KEYWARD   Menu\n\n");
    say("                1.  ADD a new USER identification\n");
    say("                2.  DELETE a current USER identification\n");
    say("                3.  ALTER a user's NAME\n");
    say("                4.  ALTER a user's PASSWORD\n");
    say("                5.  ALTER a user's READ ACCESS\n");
    say("                6.  ALTER a user's WRITE ACCESS\n");
    say("                7.  LIST all USERS\n");
    if (offerSecurity) say("                8.  ADD customized security\n");
    say("                0.  EXIT program\n\n");
}

int read_choice(bool offerSecurity) {
    const char last = offerSecurity ? '8' : '7';
    for (;;) {
        InputLine line;
        if (!prompt_line("                             Choice ? ", line)) return -1;
        // The first character alone decides: "12" gives 1, and an empty line asks again.
        if (line[0] >= '0' && line[0] <= last) {
            say("\n\n");
            return line[0] - '0';
        }
        say("\n");
    }
}
