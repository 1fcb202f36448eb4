// Reading and writing speed of the track record, the hottest path of the
// player file, the search history and plug-in results.
#include <QElapsedTimer>
#include <cstdio>

#include "music/models.h"

#include "bench_args.h"

int main(int argc, char** argv)
{
    bench::noArguments(argc, argv, "bench_models");
    // Parsed once, outside the timed loops, so the read figure covers building the record but not
    // parsing text.
    const Json input = Json::parse(R"({"id":"12345","name":"Song","source":"plugin","duration":215000,
        "artists":[{"id":"1","name":"Artist"}],"album":{"id":"9","name":"Album","released":"2019-03-01"}})");
    constexpr int rounds = 200000;
    QElapsedTimer timer;
    timer.start();
    // Needs 64 bits: 200,000 durations of 215,000 add up to 43,000,000,000.
    qint64 sum = 0;
    for (int i = 0; i < rounds; ++i) sum += Track::fromJson(input).duration;
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    const Track track = Track::fromJson(input);
    timer.restart();
    std::size_t bytes = 0;
    // Times the dump to text along with toJson.
    for (int i = 0; i < rounds; ++i) bytes += json::dump(track.toJson()).size();
    const double writeMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("Track::fromJson: %.0f records/s\n", rounds / (readMs / 1000));
    std::printf("Track::toJson:   %.0f records/s\n", rounds / (writeMs / 1000));
    // Using both totals in the exit code keeps the loops' results needed; it is 0 when both are
    // nonzero.
    return sum == 0 || bytes == 0;
}
