#include "kovadump_harness.h"

#include <cstring>

ProgramRun run_kovadump(const ScratchFolder& scratch, const std::vector<std::string>& args, const std::string& input) {
    return run_program(KOVADUMP_PROGRAM, args, scratch.file(), input);
}

// Without Python the path is empty or holds NOTFOUND, as CMake marks a failed search.
bool python_available() { return std::strstr(PYTHON3_PROGRAM, "NOTFOUND") == nullptr && PYTHON3_PROGRAM[0] != 0; }

std::string python_compare(const ScratchFolder& scratch, const std::string& format, const std::string& output,
                           const std::string& expected) {
    write_file_bytes(scratch.file("expected.json"), fixture_bytes(expected));
    ProgramRun run = run_program(PYTHON3_PROGRAM, {READ_BACK_SCRIPT, format, output, "expected.json"}, scratch.file());
    // Status 0 alone is not enough: the script must also print "same".
    if (run.status == 0 && run.out == "same\n") return "";
    return "python (" + std::to_string(run.status) + "): " + run.out + run.err;
}

std::string export_read_back(const ScratchFolder& scratch, const std::vector<std::string>& args,
                             const std::string& format, const std::string& expected, ProgramRun& run) {
    run = run_kovadump(scratch, args);
    write_file_bytes(scratch.file("out"), fixture_bytes(run.out));
    return python_compare(scratch, format, "out", expected);
}

uint16_t codes(const std::string& letters) {
    uint16_t set = 0;
    // A is bit 0, so "B" gives 2. The 16 bits have room for A to P.
    for (char c : letters) set = static_cast<uint16_t>(set | (1u << (c - 'A')));
    return set;
}

FixtureTable password_file(const std::string& user, const std::string& password, uint16_t read, uint16_t write,
                           uint16_t security) {
    FixtureTable table;
    // A security value of 0 means none and leaves bit 0x80 clear.
    table.kindByte = security ? 19 | 0x80 : 19;
    table.securityValue = security;
    table.scrambleKey = 0x5A;
    table.blockSize = 0;
    table.fields = {FixtureField{"#MARK", 2, 1}, FixtureField{"U", 4, 17}, FixtureField{"P", 4, 13},
                    FixtureField{"READ", 3, 2}, FixtureField{"WRITE", 3, 2}};
    table.records.push_back(fixture_record(
        table, {{0}, fixture_bytes(user), fixture_bytes(password), le_bytes(read, 2), le_bytes(write, 2)}));
    return table;
}
