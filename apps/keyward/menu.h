// keyward's menu and the choice prompt.
#ifndef KOVA_KEYWARD_MENU_H
#define KOVA_KEYWARD_MENU_H

// Prints the menu; choice 8 is listed only when `offerSecurity`.
void show_menu(bool offerSecurity);

// Prompts until the first character of a line is a valid choice ('0' to
// '8', or '0' to '7' without `offerSecurity`); returns it as a number, or
// -1 at end of input.
int read_choice(bool offerSecurity);

#endif
