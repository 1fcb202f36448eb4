/*
 * Runs one of the linked-in tests, picked by the first argument. Static initialisers call add
 * before main and fill a table of names derived from source paths; main looks the name up and
 * returns that test's exit code, or prints the names and returns 2.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bundle/registry.h"

namespace {

std::vector<std::pair<std::string, test_bundle::Run>>& tests()
{
    // A local static is built on first use, so registrations that run before main find it ready.
    static std::vector<std::pair<std::string, test_bundle::Run>> all;
    return all;
}

std::string testName(const std::string& path)
{
    // tests/cache/tst_audio_cache.cpp has area cache and stem audio_cache, which gives
    // tst_cache_audio_cache.
    const std::size_t file = path.find_last_of('/');
    const std::size_t folder = path.find_last_of('/', file - 1);
    const std::string area = path.substr(folder + 1, file - folder - 1);
    std::string stem = path.substr(file + 1);
    stem = stem.substr(0, stem.find_last_of('.'));
    if (stem.rfind("tst_", 0) == 0) stem.erase(0, 4);
    return "tst_" + area + "_" + stem;
}

}  // namespace

bool test_bundle::add(const char* sourcePath, Run run)
{
    tests().emplace_back(testName(sourcePath), run);
    return true;
}

// <program> <test> [QtTest arguments...]
int main(int argc, char** argv)
{
    if (argc >= 2) {
        for (const auto& [name, run] : tests()) {
            if (name != argv[1]) continue;
            // The test sees the program's name and its own arguments only.
            argv[1] = argv[0];
            return run(argc - 1, argv + 1);
        }
        std::fprintf(stderr, "%s holds no test named %s\n", argv[0], argv[1]);
    }
    std::fprintf(stderr, "usage: %s <test> [QtTest arguments]\ntests:\n", argc > 0 ? argv[0] : "bundle");
    for (const auto& test : tests()) std::fprintf(stderr, "  %s\n", test.first.c_str());
    return 2;
}
