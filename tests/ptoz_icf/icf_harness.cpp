/*
 * Runs convicf inside the test process, in a scratch folder and with standard error captured, and
 * compares the files it leaves. SetUp and TearDown both restore the file operations, so a fault
 * set by one test cannot reach the next.
 */
#include "icf_harness.h"

#include "convicf.h"
#include "platform/dos_file.h"

#include <cstdio>
#include <sstream>

void IcfTest::SetUp() {
    folder.enter();
    dos_reset_ops();
    convicf_reset();
}

void IcfTest::TearDown() { dos_reset_ops(); }

IcfTest::Outcome IcfTest::convert(const std::string& name, const std::vector<uint8_t>& bytes) {
    write_file_bytes(name, bytes);
    // The kind is the first byte without its top bit; an empty file has none and gets 0.
    return convert_existing(name, bytes.empty() ? 0 : bytes[0] & 0x7F);
}

IcfTest::Outcome IcfTest::convert_existing(const std::string& name, int kind) {
    ::testing::internal::CaptureStderr();
    int result = convicf(name.c_str(), kind);
    // Text still buffered would otherwise miss the capture, which ends in the next line.
    std::fflush(stderr);
    return {result, ::testing::internal::GetCapturedStderr()};
}

int IcfTest::load_errors(const std::string& messages) {
    int count = 0;
    for (size_t at = messages.find("Error in LOAD\n"); at != std::string::npos;
         at = messages.find("Error in LOAD\n", at + 1))
        ++count;
    return count;
}

::testing::AssertionResult same_bytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    std::ostringstream out;
    out << "sizes " << actual.size() << " and " << expected.size() << ", first difference at " << at << ":";
    auto show = [&](const char* label, const std::vector<uint8_t>& v) {
        out << "\n  " << label;
        // Shows up to 8 bytes before the difference and 16 from it on. The test on at keeps the
        // unsigned subtraction from wrapping.
        for (size_t i = at < 8 ? 0 : at - 8; i < v.size() && i < at + 16; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", v[i]);
            out << (i == at ? " [" : " ") << hex << (i == at ? "]" : "");
        }
    };
    show("actual:  ", actual);
    show("expected:", expected);
    return ::testing::AssertionFailure() << out.str();
}
