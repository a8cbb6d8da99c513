// motrix3-recgen: writes a recording pair, NAME.CFG and NAME.VLM, of a drive of the demo
// catalogue's vehicle, which the recording viewer shows with titles, units and limits.

#include "tools/recgen/DemoRecording.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Usage() {
    std::fputs("usage: motrix3-recgen [--hours H | --minutes M | --seconds S] [--rate PER_SECOND]\n"
               "                      [--params N] [--faults-every SECONDS] OUTPUT_BASE\n"
               "Writes OUTPUT_BASE.CFG and OUTPUT_BASE.VLM: a drive of the demo catalogue's\n"
               "Onix 1.4 LTZ (model 102) recorded on its injection (system 107), 30 minutes\n"
               "at 10 samples per second unless told otherwise, with the first N (1 to 8,\n"
               "default 8) of its parameters and three fault lists, or one every SECONDS\n"
               "(0: none).\n",
               stderr);
}

// Accepts only text that strtod reads to its end as a number not below zero. Empty text fails
// because end stays at text, and !(v >= 0) also rejects NaN.
bool ParseNumber(const char* text, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= 0))
        return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    recgen::DemoRecordingSpec spec;
    double params = 8;
    // -1 stands for "not given", since ParseNumber never stores a negative.
    double seconds = -1;
    double hours = -1;
    double minutes = -1;
    std::string base;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        double* target = nullptr;
        if (arg == "--seconds")
            target = &seconds;
        else if (arg == "--minutes")
            target = &minutes;
        else if (arg == "--hours")
            target = &hours;
        else if (arg == "--rate")
            target = &spec.samplesPerSecond;
        else if (arg == "--params")
            target = &params;
        else if (arg == "--faults-every")
            target = &spec.faultEverySeconds;
        if (target) {
            // The option's value is the next argument. ++i consumes it so the loop does not take
            // it for the base. A missing or bad value prints usage and exits with 2.
            if (i + 1 >= argc || !ParseNumber(argv[++i], target)) {
                Usage();
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && base.empty()) {
            base = arg;
        } else {
            Usage();
            return 2;
        }
    }
    // Each duration given counts 1, and more than one is refused. With none, the spec's own
    // duration stands.
    const int durations = (seconds >= 0) + (minutes >= 0) + (hours >= 0);
    // params must be a whole number from 1 to 8, so 2.5 fails the cast comparison. A rate of 0
    // passes ParseNumber and is refused here.
    if (base.empty() || durations > 1 || params < 1 || params > 8 ||
        params != static_cast<int>(params) || spec.samplesPerSecond <= 0) {
        Usage();
        return 2;
    }
    if (seconds >= 0)
        spec.seconds = seconds;
    else if (minutes >= 0)
        spec.seconds = minutes * 60;
    else if (hours >= 0)
        spec.seconds = hours * 3600;
    spec.parameters = static_cast<int>(params);

    std::string error;
    // Write failures exit with 1, apart from the 2 used for bad arguments.
    if (!recgen::WriteRecording(recgen::GenerateDemoRecording(spec), base, &error)) {
        std::fprintf(stderr, "motrix3-recgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
