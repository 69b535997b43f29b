// kovadump: shows what KOVA files are and gets the data out of tables, read
// only.  Without a mode it names what each file is; --fields lists a
// table's fields; --csv and --json write its records.
#include "kovadump.h"
#include "output.h"

#include "util/program_options.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const USAGE = "Usage: kovadump [--user NAME [--password-file FILE]] [FILE...]\n"
                          "       kovadump [--user NAME ...] --fields TABLE\n"
                          "       kovadump [--user NAME ...] --csv|--json [--deleted] [--fields-only NAME,...]\n"
                          "                [--passwords] [--raw] TABLE\n";

const char* const HELP = "Shows what KOVA files are and gets the data out of KOVA tables; changes nothing.\n"
                         "\n"
                         "  kovadump FILE...      what each file is: a table (kind, name, records, dates,\n"
                         "                        plain or scrambled, customized security), a context file\n"
                         "                        or report template, an older-generation file (convert it\n"
                         "                        with ptoz), a DOS executable, or not a KOVA file\n"
                         "  --fields TABLE        one line per field: name, type, width, read and write\n"
                         "                        codes, stored or virtual, picture, description\n"
                         "  --csv TABLE           the records as CSV (RFC 4180), a header line of field names\n"
                         "  --json TABLE          the records as JSON Lines, one object per record\n"
                         "  --deleted             with --csv or --json: deleted records too, and a #MARK column\n"
                         "  --fields-only NAME,...  with --csv or --json: only these fields, in this order\n"
                         "  --raw                 with --csv or --json on a dictionary: its fields one by\n"
                         "                        one, not the columns TERM and DEFINITION\n"
                         "  --passwords           with --csv or --json on a password file: the passwords\n"
                         "                        too, which are otherwise left out; only after a --user\n"
                         "                        log-in against that file of a user who holds all\n"
                         "                        sixteen read codes\n"
                         "  --user NAME           log in as NAME against zpass.igu in the current folder: the\n"
                         "                        password is read without echo from the terminal (from\n"
                         "                        standard input when that is no terminal); the user's access\n"
                         "                        codes and the installation's customized security then apply\n"
                         "  --password-file FILE  log in against FILE instead of zpass.igu\n"
                         "  --help                this text\n"
                         "  --version             the version\n"
                         "\n"
                         "A TABLE name without an extension means NAME.itb.\n"
                         "Exit status: 0 when every file was shown, 1 otherwise.\n";

// The status is the same on each call, so check() drops it with a comma operator and returns
// false, and parse() ignores it in favour of Parse::Failed.
int usage_error(const std::string& what) {
    complain(what);
    std::fputs(USAGE, stderr);
    return EXIT_NOT_SHOWN;
}

// The value of an option: "--name=value" or the next argument.
const char* option_value(int argc, char** argv, int& i, const char* name) {
    // Expects that option_is has matched `arg` with the same name, so arg[length] is either '=' or
    // the end.
    const char* arg = argv[i];
    size_t length = std::strlen(name);
    // "--user=" gives an empty string here, not null; null means only that no argument follows.
    // The callers decide whether empty is allowed.
    if (arg[length] == '=') return arg + length + 1;
    // Moving `i` on keeps the loop in parse() from taking the value as a file. The next argument
    // is taken as it is, even when it begins with '-'.
    if (i + 1 < argc) return argv[++i];
    return nullptr;
}

bool option_is(const char* arg, const char* name) {
    size_t length = std::strlen(name);
    // The character after the name must end it: "--username" begins with "--user", but has 'n' at
    // position 6 and does not match. Equal prefixes also prove that arg[length] lies within the
    // string.
    return std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}

// Empty names are dropped, so "A,,B," gives A and B, and "," gives no name at all, which check()
// then reports.
std::vector<std::string> split_names(const char* list) {
    std::vector<std::string> names;
    std::string name;
    for (const char* p = list;; ++p) {
        // The end of the list closes a name just as a comma does; the loop is left only after the
        // last name is stored.
        if (*p == ',' || *p == '\0') {
            if (!name.empty()) names.push_back(name);
            name.clear();
            if (*p == '\0') break;
        } else {
            name += *p;
        }
    }
    return names;
}

bool set_mode(Options& options, Mode mode) {
    // Identify stands for "no mode chosen yet". Giving the same mode twice is accepted; a second,
    // different one is refused.
    if (options.mode != Mode::Identify && options.mode != mode) return false;
    options.mode = mode;
    return true;
}

enum class Parse { Run, Help, Version, Failed };

Parse parse(int argc, char** argv, Options& options) {
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (filesOnly || arg[0] != '-' || arg[1] == '\0') {
            options.files.push_back(arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            filesOnly = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            return Parse::Help;
        } else if (std::strcmp(arg, "--version") == 0) {
            return Parse::Version;
        } else if (std::strcmp(arg, "--fields") == 0 || std::strcmp(arg, "--csv") == 0 ||
                   std::strcmp(arg, "--json") == 0) {
            Mode mode = arg[2] == 'f' ? Mode::Fields : arg[2] == 'c' ? Mode::Csv : Mode::Json;
            if (!set_mode(options, mode)) {
                usage_error("--fields, --csv and --json go one at a time");
                return Parse::Failed;
            }
        } else if (std::strcmp(arg, "--deleted") == 0) {
            options.deleted = true;
        } else if (std::strcmp(arg, "--passwords") == 0) {
            options.passwords = true;
        } else if (std::strcmp(arg, "--raw") == 0) {
            options.raw = true;
        } else if (option_is(arg, "--fields-only")) {
            const char* list = option_value(argc, argv, i, "--fields-only");
            if (list == nullptr) {
                usage_error("--fields-only needs a list of field names");
                return Parse::Failed;
            }
            options.onlyGiven = true;
            for (std::string& n : split_names(list)) options.onlyFields.push_back(n);
        } else if (option_is(arg, "--user") || option_is(arg, "--password-file")) {
            const bool user = arg[2] == 'u';
            const char* value = option_value(argc, argv, i, user ? "--user" : "--password-file");
            if (value == nullptr || *value == '\0') {
                usage_error(std::string(user ? "--user needs a user name" : "--password-file needs a file name"));
                return Parse::Failed;
            }
            (user ? options.user : options.passwordFile) = value;
        } else {
            usage_error(std::string("unknown option ") + arg);
            return Parse::Failed;
        }
    }
    return Parse::Run;
}

// The combinations a run can make sense of.
bool check(const Options& options) {
    const bool records = options.mode == Mode::Csv || options.mode == Mode::Json;
    if ((options.deleted || options.onlyGiven || options.passwords || options.raw) && !records)
        return usage_error("--deleted, --fields-only, --passwords and --raw go with --csv or --json"), false;
    if (options.onlyGiven && options.onlyFields.empty()) return usage_error("--fields-only names no field"), false;
    if (options.passwordFile && !options.user) return usage_error("--password-file goes with --user"), false;
    if (options.files.empty()) return usage_error("no file named"), false;
    if (options.mode != Mode::Identify && options.files.size() != 1)
        return usage_error("--fields, --csv and --json take one table"), false;
    return true;
}

// Passwords are shown only to a user who may read everything: one logged
// in (never the default user of no log-in) with all sixteen read codes.
bool may_see_passwords(const Options& options) {
    if (!options.passwords || (options.user && access_read_codes(0) == ACCESS_ALL_CODES)) return true;
    complain("--passwords refused: only a user logged in with --user who holds all sixteen read codes sees "
             "passwords");
    return false;
}

int run(const Options& options) {
    if (options.user && log_in_user(options) != EXIT_SHOWN) return EXIT_NOT_SHOWN;
    if (!may_see_passwords(options)) return EXIT_NOT_SHOWN;
    const char* name = options.files.front();
    switch (options.mode) {
    case Mode::Fields: return list_fields(name);
    case Mode::Csv:
    case Mode::Json: return export_records(name, options);
    case Mode::Identify: break;
    }
    int status = EXIT_SHOWN;
    for (const char* file : options.files)
        if (identify_file(file) != EXIT_SHOWN) status = EXIT_NOT_SHOWN;
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version anywhere among the arguments, the first
    // argument included.
    const std::string help = std::string(USAGE) + "\n" + HELP;
    out_start();
    Options options;
    int status = EXIT_NOT_SHOWN;
    switch (parse(argc, argv, options)) {
    case Parse::Help:
        out_text(help);
        status = EXIT_SHOWN;
        break;
    case Parse::Version:
        out_text(program_version_line(PROGRAM));
        status = EXIT_SHOWN;
        break;
    case Parse::Run:
        if (check(options)) status = run(options);
        break;
    case Parse::Failed: break;
    }
    return out_finish(status);
}
