// keyward: the user manager of the password file "zpass.igu".
#include "keyward.h"

int main(int argc, char** argv) { return keyward_main(argc, argv); }
