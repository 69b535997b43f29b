// An environment variable set (or, for a null value, unset) for the span of
// a test or for the programs it starts (LC_ALL, say), restored when the
// guard ends.
#ifndef KOVA_TESTS_ENVIRONMENT_GUARD_H
#define KOVA_TESTS_ENVIRONMENT_GUARD_H

#include <cstdlib>
#include <optional>
#include <string>

class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentGuard() {
        if (saved_)
            setenv(name_.c_str(), saved_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

#endif
