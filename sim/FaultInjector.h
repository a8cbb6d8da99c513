#pragma once

// Turns the healthy answers to a request into faulty ones, by the scenario's rules: silence,
// garbage before the answer, half a frame, a wrong checksum, a hang-up, a delay, an unrelated
// frame instead; to the whole answer or to one of its frames. Also spoils the content of a file
// in transfer at a chosen byte (stall, hang-up, corrupt byte).

#include "sim/Scenario.h"
#include "sim/SimOutput.h"

#include <vector>

namespace sim {

class FaultInjector {
public:
    void AddRule(const FaultRule& rule);
    void AddTransferFault(const TransferFault& fault);
    // count bytes that are no frame (none of them zero, so none reads as an empty frame).
    static Bytes GarbageBytes(int count);

    // The answers to request after the rules that match it. notes receives one line per fault
    // applied, for the transcript.
    std::vector<SimOutput> Apply(std::uint8_t request, std::vector<SimOutput> answers,
                                 std::vector<std::string>* notes = nullptr);

private:
    struct RuleState {
        FaultRule rule;
        int seen = 0;
    };
    static SimOutput Garbage(const FaultRule& rule);
    static SimOutput Replacement(const FaultRule& rule, int delayMs);
    static void ApplyToWhole(const FaultRule& rule, std::vector<SimOutput>& answers,
                             std::vector<std::string>* notes);
    static void ApplyToOne(const FaultRule& rule, std::vector<SimOutput>& answers,
                           std::vector<std::string>* notes);
    void ApplyTransfer(std::vector<SimOutput>& answers, std::vector<std::string>* notes);

    std::vector<RuleState> rules_;
    std::vector<TransferFault> transfers_; // each is used once
};

} // namespace sim
