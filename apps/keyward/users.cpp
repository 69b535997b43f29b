// Choices 1 to 7: adding, deleting, renaming users, changing their
// passwords and access codes, and listing them.
#include "codes.h"
#include "keyward.h"
#include "user_record.h"

#include "login/line_input.h"

#include <cstdio>
#include <string>

namespace {

// The null input named here gives the `defaults` passed along with the prompt, which in this code
// are the operator's own codes of that kind.
const char* const READ_PROMPT = "\nRead Access Codes (default on null input) ";
const char* const WRITE_PROMPT = "\nWrite Access Codes (default on null input) ";

// Matches the heading in list_users: "Read" starts at column 24, and 16 letters plus a gap of 14
// bring "Write" to column 54.
enum : size_t { NAME_COLUMNS = 24 };

// True when no bit of `codes` lies outside `of`. Codes A and C (0x0005) against A and B (0x0003)
// leave 0x0004, so the answer is false; an empty set is a subset of everything.
bool is_subset(uint16_t codes, uint16_t of) { return (codes & ~of) == 0; }

// A new name or password with a control character (a NUL byte that ended
// the text as typed among them) or a character code page 437 lacks is
// refused, with its message: true when `text` may be stored.
bool may_store(const char* text, Typed typed) {
    const char* refusal = refusal_of(text, typed);
    if (refusal == nullptr) return true;
    say_error((std::string("\n") + refusal + "\n\n").c_str());
    return false;
}

// The common steps of choices 2 to 6: asks for a user name, makes that
// user's record current and checks that the operator's codes cover the
// user's.  `selected` tells whether the choice goes on.
Step select_user(Keyward& kw, bool& selected) {
    selected = false;
    UserName name;
    if (!prompt_user_name(name)) return Step::End;
    int found = find_user(kw.table, name);
    if (found < 0) return Step::Fatal;
    if (found > 0) {
        say_error("\nNo such user in file\n\n");
        return Step::Menu;
    }
    uint16_t readCodes = 0, writeCodes = 0;
    if (get_codes(kw.table, "READ", readCodes) != 0 || get_codes(kw.table, "WRITE", writeCodes) != 0)
        return Step::Fatal;
    // Both kinds must be covered, even when the choice changes only one of them or neither.
    if (!is_subset(readCodes, operator_read_codes()) || !is_subset(writeCodes, operator_write_codes())) {
        say_error("\nInsufficient access codes to delete this user\n\n");
        return Step::Menu;
    }
    selected = true;
    return Step::Menu;
}

// Confirmed entry of one kind of codes for the current record.
Step change_codes(Keyward& kw, const char* prompt, const char* field, uint16_t defaults) {
    uint16_t codes = 0;
    Step step = enter_access_codes(prompt, defaults, codes);
    if (step != Step::Menu) return step;
    return put_codes(kw.table, field, codes) == 0 ? Step::Menu : Step::Fatal;
}

void show_codes(uint16_t codes) {
    char shown[CODE_LETTERS + 1];
    format_codes(codes, shown);
    say(shown);
}

} // namespace

Step add_user(Keyward& kw) {
    UserName name;
    if (!prompt_user_name(name)) return Step::End;
    // Taken before the password prompt, because last_typed tells only of the latest name or
    // password read.
    const Typed nameTyped = last_typed();
    Password password;
    WipeOnExit wipePassword{password, sizeof password};
    if (!prompt_password(password)) return Step::End;
    if (!may_store(name, nameTyped) || !may_store(password, last_typed())) return Step::Menu;

    int found = find_user(kw.table, name);
    if (found < 0) return Step::Fatal;
    if (found == 0) {
        say_error("\nUser name is already in the password file\n");
        return Step::Menu;
    }
    // The new record first gets the operator's full codes, which the two prompts below can then
    // narrow. If input ends at one of them, the user stays in the table with the codes stored so
    // far.
    uint16_t readCodes = operator_read_codes(), writeCodes = operator_write_codes();
    if (table_append(kw.table, nullptr) != 0 || put_text(kw.table, "U", name) != 0 ||
        put_text(kw.table, "P", password) != 0 || put_codes(kw.table, "READ", readCodes) != 0 ||
        put_codes(kw.table, "WRITE", writeCodes) != 0)
        return Step::Fatal;
    // Wiped here so that the password does not stay in memory while the code prompts wait;
    // `wipePassword` covers the earlier returns.
    wipe(password, sizeof password);

    Step step = change_codes(kw, READ_PROMPT, "READ", readCodes);
    if (step != Step::Menu) return step;
    return change_codes(kw, WRITE_PROMPT, "WRITE", writeCodes);
}

Step delete_user(Keyward& kw) {
    bool selected = false;
    Step step = select_user(kw, selected);
    if (!selected) return step;
    // The record keeps its place until the pack at the end of the run, but find_user passes over
    // it, so the name can be added again at once.
    return mark_deleted(kw.table) == 0 ? Step::Menu : Step::Fatal;
}

Step change_name(Keyward& kw) {
    bool selected = false;
    Step step = select_user(kw, selected);
    if (!selected) return step;
    say("New ");
    UserName name;
    if (!prompt_user_name(name)) return Step::End;
    if (!may_store(name, last_typed())) return Step::Menu;
    return put_text(kw.table, "U", name) == 0 ? Step::Menu : Step::Fatal;
}

Step change_password(Keyward& kw) {
    bool selected = false;
    Step step = select_user(kw, selected);
    if (!selected) return step;
    say("New ");
    Password password;
    WipeOnExit wipePassword{password, sizeof password};
    if (!prompt_password(password)) return Step::End;
    if (!may_store(password, last_typed())) return Step::Menu;
    return put_text(kw.table, "P", password) == 0 ? Step::Menu : Step::Fatal;
}

Step change_read_codes(Keyward& kw) {
    bool selected = false;
    Step step = select_user(kw, selected);
    if (!selected) return step;
    // An empty line grants all of the operator's read codes; it does not keep the user's present
    // ones.
    return change_codes(kw, READ_PROMPT, "READ", operator_read_codes());
}

Step change_write_codes(Keyward& kw) {
    bool selected = false;
    Step step = select_user(kw, selected);
    if (!selected) return step;
    return change_codes(kw, WRITE_PROMPT, "WRITE", operator_write_codes());
}

Step list_users(Keyward& kw) {
    say("\n\n  User Names            Read Access Subset            Write Access Subset\n\n");
    int32_t count = record_count(kw.table);
    if (count < 0) return Step::Fatal;
    for (int32_t n = 1; n <= count; ++n) {
        int moved = table_goto(kw.table, n, GOTO_RECORD);
        if (moved < 0) return Step::Fatal;
        if (moved > 0) break;
        if (!record_is_live(kw.table)) continue;
        std::string name;
        uint16_t readCodes = 0, writeCodes = 0;
        if (get_text(kw.table, "U", name) != 0 || get_codes(kw.table, "READ", readCodes) != 0 ||
            get_codes(kw.table, "WRITE", writeCodes) != 0)
            return Step::Fatal;
        std::fputs(name_in_columns(name, NAME_COLUMNS).c_str(), stdout);
        // Only codes the operator also holds are shown, so a user with more looks the same as one
        // with just these.
        show_codes(readCodes & operator_read_codes());
        // One blank padded to a width of 14, the gap between the two code columns.
        std::printf("%14.14s", " ");
        show_codes(writeCodes & operator_write_codes());
        say("\n");
    }
    say("\n\n");
    return Step::Menu;
}
