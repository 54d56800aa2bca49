/*
 * Holds helpers for the desktop tests. The guard below writes a variable with setenv and overwrite
 * on. When it is destroyed it puts back the value it saved, or it unsets the variable if there was
 * none.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace pelmora::platform::testing {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    // Copying is deleted so that exactly one destructor restores the variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Keeps the caller's pointer and not a copy, so the name must outlive the guard; string
    // literals do.
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace pelmora::platform::testing
