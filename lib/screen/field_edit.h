// Field input editor: one value typed or revised in a field of one screen
// row that shows a window onto a picture.
//
// A picture is a NUL-terminated byte string.  Every byte with one of the
// placeholder values below is a position for one data character; every
// other byte is a literal, shown unchanged and skipped by the cursor.
//
//   byte  accepts                      stores
//   E1h   letters and the space        as typed
//   E3h   letters, digits, space       as typed
//   E4h   digits and + - .             as typed
//   E6h   digits and + - .             as typed; number layout at the end
//   ECh   any byte                     upper-case letters made lower case
//   EEh   digits                       as typed
//   F2h   any byte                     as typed (the default picture)
//   F3h   digits and + - .             as typed; number layout at the end
//   F5h   any byte                     lower-case letters made upper case
//
// Letters are A-Z and a-z, digits 0-9; a byte of 128-255 is classified like
// the byte with bit 7 cleared.  The case changes apply to A-Z and a-z only.
//
// Keys (keys.h): FENTER ends; keys of the accept list end; keys of the
// cancel list end with the initial value; FABORT ends with the initial
// value.  FLEFT/FRIGHT move by position, FPRIOR/FNEXT by word, FSTART/FEND
// to the ends of the text, FZAP deletes left, FDELETE under the cursor,
// FINSERT toggles insert and replace, FRESTART starts over, FHELP calls the
// help routine.  The first character typed replaces the whole old value;
// a movement first edits it.
#ifndef KOVA_SCREEN_FIELD_EDIT_H
#define KOVA_SCREEN_FIELD_EDIT_H

#include "screen/keys.h"

// Placeholder bytes of a picture.
enum : unsigned char {
    PIC_ALPHA = 0xE1,  // a: letters and the space
    PIC_ALNUM = 0xE3,  // c: letters, digits and the space
    PIC_DIGIT = 0xE4,  // d: digits and + - .
    PIC_FLOAT = 0xE6,  // f: digits and + - ., floating literals
    PIC_LOWER = 0xEC,  // l: any byte, lower case
    PIC_NUMBER = 0xEE, // n: digits only
    PIC_ANY = 0xF2,    // r: any byte
    PIC_SIGNED = 0xF3, // s: digits and + - ., blanked literals
    PIC_UPPER = 0xF5,  // u: any byte, upper case
};

// Type of the value handed to fld_edit.
enum : int {
    FLD_TEXT = 0, // NUL-terminated string (1 behaves the same)
    FLD_TEXT_ALT = 1,
    FLD_INT = 2,  // int16_t
    FLD_REAL = 4, // double (5 behaves the same)
    FLD_REAL_ALT = 5,
    FLD_UNSIGNED = 8, // uint16_t
};

// Help routine called for FHELP with the context given to fld_edit.
using FieldHelp = void (*)(void* context);

// Edits a field that starts at the output position.
//   result   receives the final text, NUL-terminated (picture length + 1
//            bytes must fit); may be the same buffer as a text value
//   width    screen columns of the field; cut to the picture length + 1 and
//            to the room left on the row (column 80 of row 25 is never
//            written)
//   value    initial value of the given type; null: empty text, 0 or 0.0
//   type     one of the FLD_ types
//   picture  null: min(width, 255) PIC_ANY positions
//   help     called for FHELP; may be null
//   context  handed to the help routine, for the caller's state
// Returns the key that ended the edit, or -1 when the arguments are refused
// (no result buffer, width <= 0 or no room on the row, unknown type, empty
// picture) or the working copy cannot be allocated; nothing is drawn then.
// Cursor shape, echo flag, mouse mask and attribute are as before on return
// (a ModalState, modal.h).
KeyCode fld_edit(char* result, int width, const void* value, int type, const char* picture, FieldHelp help,
                 void* context = nullptr);

// Character shown in empty positions while editing ('_' at first); a
// negative argument only queries.  Returns the previous one.
int fld_set_fill(int ch);

// When on, the edit ends by itself at the end of the picture (typing into
// the last position returns FENTER; FNEXT, FRIGHT, FDELETE there return
// themselves).  Off at first; a negative argument only queries.
int fld_set_auto_exit(int flag);

// Zero-terminated key lists that end an edit; the cancel list also brings
// the initial value back.  Not copied: the caller keeps them alive.  Null
// only queries; both start empty.  Return the previous list.
const KeyCode* fld_set_accept_keys(const KeyCode* list);
const KeyCode* fld_set_cancel_keys(const KeyCode* list);

#endif
