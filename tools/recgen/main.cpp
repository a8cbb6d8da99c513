// motrix3-recgen: writes a generated recording pair, NAME.CFG and NAME.VLM.

#include "tools/recgen/RecordingGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Usage() {
    std::fputs("usage: motrix3-recgen [--hours H | --seconds S] [--rate PER_SECOND]\n"
               "                      [--params N] [--faults-every SECONDS] OUTPUT_BASE\n"
               "Writes OUTPUT_BASE.CFG and OUTPUT_BASE.VLM.\n",
               stderr);
}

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
    recgen::RecordingSpec spec;
    double params = 8;
    std::string base;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        double* target = nullptr;
        double hours = -1;
        if (arg == "--seconds")
            target = &spec.seconds;
        else if (arg == "--hours")
            target = &hours;
        else if (arg == "--rate")
            target = &spec.samplesPerSecond;
        else if (arg == "--params")
            target = &params;
        else if (arg == "--faults-every")
            target = &spec.faultEverySeconds;
        if (target) {
            if (i + 1 >= argc || !ParseNumber(argv[++i], target)) {
                Usage();
                return 2;
            }
            if (hours >= 0)
                spec.seconds = hours * 3600;
        } else if (!arg.empty() && arg[0] != '-' && base.empty()) {
            base = arg;
        } else {
            Usage();
            return 2;
        }
    }
    if (base.empty() || params < 1 || params > 8 || spec.samplesPerSecond <= 0) {
        Usage();
        return 2;
    }
    spec.params.clear();
    for (int k = 0; k < static_cast<int>(params); ++k)
        spec.params.push_back(static_cast<std::uint16_t>(101 + k));

    std::string error;
    if (!recgen::WriteRecording(recgen::GenerateRecording(spec), base, &error)) {
        std::fprintf(stderr, "motrix3-recgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
