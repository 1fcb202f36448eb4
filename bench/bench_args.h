#pragma once

// Command lines of the benchmark programs: "--help" prints the usage line,
// and an argument the program does not take ends it with the usage line
// instead of being read as a zero.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace bench {

inline bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

[[noreturn]] inline void printUsage(const char* usage, bool error)
{
    std::fprintf(error ? stderr : stdout, "usage: %s\n", usage);
    std::exit(error ? 2 : 0);
}

// A whole decimal number from `least` to `most`; none for anything else.
inline std::optional<long> count(const char* arg, long least = 1, long most = 100'000'000)
{
    if (arg[0] < '0' || arg[0] > '9') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(arg, &end, 10);
    if (errno != 0 || *end != '\0' || value < least || value > most) return std::nullopt;
    return value;
}

// The counts given on the command line (at most `most` of them), else the
// defaults. Ends the program with the usage line on "--help" or on anything
// else that is not a count.
inline std::vector<long> counts(int argc, char** argv, const char* usage, std::vector<long> defaults,
                                std::size_t most = 1)
{
    std::vector<long> given;
    for (int i = 1; i < argc; ++i) {
        if (isHelp(argv[i])) printUsage(usage, false);
        const std::optional<long> value = count(argv[i]);
        if (!value || given.size() == most) {
            std::fprintf(stderr, "unexpected argument: %s\n", argv[i]);
            printUsage(usage, true);
        }
        given.push_back(*value);
    }
    return given.empty() ? defaults : given;
}

// For programs that take no arguments.
inline void noArguments(int argc, char** argv, const char* usage) { counts(argc, argv, usage, {}, 0); }

}  // namespace bench
