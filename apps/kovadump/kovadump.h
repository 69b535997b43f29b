// State and steps shared by kovadump's files: the command line, the
// identification of files, the field list and the record export.
#ifndef KOVA_KOVADUMP_KOVADUMP_H
#define KOVA_KOVADUMP_KOVADUMP_H

#include "table/table.h"

#include <string>
#include <vector>

inline constexpr const char* PROGRAM = "kovadump";

enum : int { EXIT_SHOWN = 0, EXIT_NOT_SHOWN = 1 };

enum class Mode { Identify, Fields, Csv, Json };

struct Options {
    Mode mode = Mode::Identify;
    bool deleted = false;                // --deleted: deleted records too, with a #MARK column
    bool passwords = false;              // --passwords: a password file's passwords too
    bool raw = false;                    // --raw: a dictionary's fields, not its terms and definitions
    bool onlyGiven = false;              // --fields-only was given
    std::vector<std::string> onlyFields; // its names, in the order given
    const char* user = nullptr;          // --user NAME
    const char* passwordFile = nullptr;  // --password-file FILE
    std::vector<const char*> files;
};

// Each returns EXIT_SHOWN or EXIT_NOT_SHOWN, after its messages.
int log_in_user(const Options& options);
// The password file of the --user log-in: --password-file, else zpass.igu.
const char* log_in_file(const Options& options);
int identify_file(const char* name);
int list_fields(const char* name);
int export_records(const char* name, const Options& options);

// An open table for reading, and the name it was opened under.  The
// installation's security value is the log-in's again once it is open:
// opening a password file to look at it must not change which tables open
// next.
struct OpenTable {
    TableHandle table = nullptr;
    std::string path;
};

// Why a table could not be opened: the engine's error code, or a name the
// engine would take for another file.
enum class OpenFailure { None, Name, NoExtension, Engine };

// Opens `name` read-only through the engine (default extension "itb").
OpenFailure open_table(const char* name, OpenTable& out);
// The message for a failed open_table ("Access denied", ...).
std::string open_failure_text(OpenFailure failure, const char* name);
void close_table(OpenTable& open);
// For a table cut short (its count running past the file's end), the
// engine's reason and how many records the file holds: "Disk read error:
// cut short, 3 of 5 records in the file"; "" for a whole table.
std::string cut_short_text(const TableInfo& info);

// Names of the table kinds ("data table", "password file", "dictionary").
const char* table_kind_name(int kind);
// The name the engine opens for `name`: with the default extension "itb"
// when it has none.
std::string engine_name(const char* name);
// True when the name has an extension of its own.
bool name_has_extension(const char* name);

#endif
