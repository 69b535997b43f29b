// LC_ALL for the programs a test starts, restored when the test ends.
#ifndef KOVA_TESTS_LOCALE_GUARD_H
#define KOVA_TESTS_LOCALE_GUARD_H

#include <cstdlib>
#include <optional>
#include <string>

// Keeps the former LC_ALL while the object lives and puts it back on destruction, so nested guards
// unwind in reverse order.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* locale) {
        // Copied first, since setenv may invalidate the pointer from getenv.
        if (const char* old = std::getenv("LC_ALL")) saved_ = old;
        setenv("LC_ALL", locale, 1);
    }
    ~LocaleGuard() {
        if (saved_)
            setenv("LC_ALL", saved_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    // No value means LC_ALL was unset, which differs from empty.
    std::optional<std::string> saved_;
};

#endif
