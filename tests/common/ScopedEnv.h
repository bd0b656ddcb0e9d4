#pragma once
// An environment variable set (or unset) for the life of the object, then put back as it was.
#include <cstdlib>
#include <optional>
#include <string>

struct TScopedEnv {
    std::string Name;
    std::optional<std::string> Saved;
    TScopedEnv(std::string N, const std::optional<std::string>& Value) : Name(std::move(N)) {
        if (const char* old = std::getenv(Name.c_str())) Saved = old;
        Value ? ::setenv(Name.c_str(), Value->c_str(), 1) : ::unsetenv(Name.c_str());
    }
    ~TScopedEnv() { Saved ? ::setenv(Name.c_str(), Saved->c_str(), 1) : ::unsetenv(Name.c_str()); }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;
};
