// Internal interface between the files of the terminal services: which
// backend is open, the terminal's properties, and the hooks one module
// offers the others.  Not for use outside lib/platform.
#ifndef KOVA_PLATFORM_TERM_INTERNAL_H
#define KOVA_PLATFORM_TERM_INTERNAL_H

#include <cstdint>
#include <string>

#include "key_parser.h"

enum class TermBackend { NONE, HOST, VIRTUAL };

// Every mouse report mode the platform may have switched on, off again.
constexpr char kMouseReportsOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// The screen given back: mouse reports off, attributes reset, the terminal's
// own cursor shape, cursor shown, main screen back.
constexpr char kScreenGivenBack[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

// The open backend; opens the host terminal on descriptors 0 and 1 when none
// is open yet.
TermBackend term_backend();
struct VtermOptions;
// Backend switching for vterm.cpp.
void term_select_virtual();
void term_deselect_virtual();
const VtermOptions& vterm_current_options();
// Name of the program for messages.
const char* term_program_name();
// Properties of the open backend.
bool term_input_is_device();
bool term_utf8();
bool term_mono();          // no colours: NO_COLOR, a colourless TERM, or the virtual option
bool term_mouse_allowed(); // a mouse driver is there
KeyParseOptions term_parse_options();
int term_input_fd();  // host only
int term_signal_fd(); // host only: readable when a signal was noted
// Sends bytes to the terminal (the virtual stream for the virtual backend).
void term_write(const std::string& bytes);
// Terminal modes: raw mode again after term_release_modes (host terminal only).
void term_take_modes();
void term_release_modes();
// The screen has been taken (alternate screen) or given back: the restore
// sequence is written on the ways out only while it is taken.
void term_note_screen_taken(bool taken);
// Mouse reports were switched on: input left at the end is flushed.
void term_note_mouse_reporting();
// Reads the signal notes ('W' resize, 'C' continued) from the self-pipe.
std::string term_take_signal_notes();
// Milliseconds of a monotonic clock.
int64_t term_now_ms();

// Resets of the modules' state, run when a backend opens or closes.
void console_state_reset();
void video_state_reset();
void mouse_state_reset();

// Video hooks.
bool video_screen_taken();
void video_release();                 // vid_restore without terminal modes
void video_repaint_all(bool reenter); // after a resize or a stop: the size looked at again
bool video_too_small();               // the terminal shows only the notice of its size
int video_view_top();                 // the screen row on the terminal's first line
void video_handle_signal_notes();     // acts on the notes of the self-pipe
const uint8_t* video_shown_cells();   // the encoder's front buffer
void video_cursor_state(int* row, int* col, bool* visible, int* start, int* end);
int video_mode();

// Mouse hooks.
bool mouse_deliver(const MouseReport& report); // true when the handler was called
void mouse_append_modes(std::string* out);     // enabling sequence, if reporting
bool mouse_reporting();

// Virtual backend hooks.
bool vterm_take_burst(std::string* bytes, bool* terminal);
bool vterm_run_idle_hook();
bool vterm_run_held_hook(); // keys are held (the terminal is too small): whether the hook goes on
void vterm_note_console_byte(uint8_t byte);
void vterm_note_present();
void vterm_append_output(const std::string& bytes);
int vterm_option_cols();
int vterm_option_rows();

#endif
