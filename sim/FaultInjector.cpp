/*
 * Applies scripted faults to the answers the simulator gives each request. Apply walks the rules
 * in the order they were added, and each rule counts its matching requests so it can skip its
 * first matches and then fire a limited number of times. Each rule hands the answer list to
 * ApplyToWhole or ApplyToOne, and then ApplyTransfer spoils raw file data by file name. Rules
 * applied earlier change the list that later rules see, and each transfer fault is removed after
 * its first use.
 */
#include "sim/FaultInjector.h"

#include <algorithm>
#include <cctype>

namespace sim {

namespace {

// Compares case-insensitively; the four-iterator std::equal returns false when the lengths differ.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// notes may be null, and the text is then dropped.
void Note(std::vector<std::string>* notes, std::string text) {
    if (notes)
        notes->push_back(std::move(text));
}

} // namespace

void FaultInjector::AddRule(const FaultRule& rule) {
    rules_.push_back({rule, 0});
}

void FaultInjector::AddTransferFault(const TransferFault& fault) {
    transfers_.push_back(fault);
}

std::vector<SimOutput> FaultInjector::Apply(std::uint8_t request, std::vector<SimOutput> answers,
                                            std::vector<std::string>* notes) {
    for (RuleState& st : rules_) {
        const FaultRule& r = st.rule;
        // A negative request in the rule matches every request.
        if (r.request >= 0 && r.request != request)
            continue;
        // seen counts every matching request, including the ones the window skips. With skip 2 and
        // times 1 the rule fires only on the third match, and a negative times keeps it firing
        // after the skip.
        const int index = st.seen++;
        if (index < r.skip || (r.times >= 0 && index >= r.skip + r.times))
            continue;
        if (r.answer == FaultRule::kWholeAnswer)
            ApplyToWhole(r, answers, notes);
        else
            ApplyToOne(r, answers, notes);
    }
    ApplyTransfer(answers, notes);
    return answers;
}

Bytes FaultInjector::GarbageBytes(int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        // The bytes step by 37 from 0xA5 and wrap modulo 256, so the first is 0xA5 and the second
        // 0xCA; any zero becomes 1.
        const auto b = static_cast<std::uint8_t>(0xA5 + i * 37);
        bytes.push_back(b == 0 ? 1 : b);
    }
    return bytes;
}

SimOutput FaultInjector::Garbage(const FaultRule& rule) {
    // A non-positive amount falls back to 7 bytes.
    return {SimOutput::Kind::Garbage, GarbageBytes(rule.amount > 0 ? rule.amount : 7), 0, {}};
}

SimOutput FaultInjector::Replacement(const FaultRule& rule, int delayMs) {
    // amount carries the command byte of the replacement frame, truncated to 8 bits.
    const auto cmd = static_cast<std::uint8_t>(rule.amount);
    auto frame = EncodeFrame(cmd, rule.payload);
    // If the payload cannot be encoded, the same command is sent with an empty payload instead.
    return SimOutput::Of(frame ? std::move(*frame) : *EncodeFrame(cmd, {}), delayMs);
}

void FaultInjector::ApplyToWhole(const FaultRule& r, std::vector<SimOutput>& answers,
                                 std::vector<std::string>* notes) {
    // The half-frame and checksum faults act only on the first real frame; with no frame in the
    // list they change nothing and record no note.
    const auto firstFrame = std::find_if(answers.begin(), answers.end(), [](const SimOutput& o) {
        return o.kind == SimOutput::Kind::Frame;
    });
    switch (r.action) {
    case FaultRule::Action::Silence:
        answers.clear();
        Note(notes, "fault: no answer");
        break;
    case FaultRule::Action::Garbage: {
        SimOutput g = Garbage(r);
        // The garbage takes over the first answer's delay and the answer gets 0, so the garbage
        // goes out at the original time and the answer follows right after it.
        if (!answers.empty())
            std::swap(g.delayMs, answers.front().delayMs);
        answers.insert(answers.begin(), std::move(g));
        Note(notes, "fault: garbage before the answer");
        break;
    }
    case FaultRule::Action::HalfFrame:
        if (firstFrame != answers.end()) {
            firstFrame->kind = SimOutput::Kind::HalfFrame;
            // Halving rounds down but keeps at least one byte, so 9 bytes become 4; every output
            // after the cut frame is dropped.
            firstFrame->bytes.resize(std::max<std::size_t>(1, firstFrame->bytes.size() / 2));
            answers.erase(firstFrame + 1, answers.end());
            Note(notes, "fault: half a frame");
        }
        break;
    case FaultRule::Action::BadChecksum:
        if (firstFrame != answers.end()) {
            firstFrame->kind = SimOutput::Kind::BadFrame;
            // Inverting every bit of the last byte always gives a different value.
            firstFrame->bytes.back() ^= 0xFF;
            Note(notes, "fault: wrong checksum");
        }
        break;
    case FaultRule::Action::HangUp:
        // The whole list becomes a single hang-up with no delay.
        answers.assign(1, SimOutput{SimOutput::Kind::HangUp, {}, 0, {}});
        Note(notes, "fault: hang-up");
        break;
    case FaultRule::Action::Delay:
        // On an empty list nothing is delayed, but the note is still recorded.
        if (!answers.empty())
            answers.front().delayMs += r.amount;
        Note(notes, "fault: answer delayed " + std::to_string(r.amount) + " ms");
        break;
    case FaultRule::Action::Replace: {
        // The replacement inherits the first answer's delay, so it goes out when the answer would
        // have.
        const int delayMs = answers.empty() ? 0 : answers.front().delayMs;
        answers.assign(1, Replacement(r, delayMs));
        Note(notes, "fault: answered with an unrelated frame");
        break;
    }
    }
}

void FaultInjector::ApplyToOne(const FaultRule& r, std::vector<SimOutput>& answers,
                               std::vector<std::string>* notes) {
    if (answers.empty())
        return;
    // kLast picks the final answer; any other value is an index, and an index past the end leaves
    // the list unchanged.
    const std::size_t at =
        r.answer == FaultRule::kLast ? answers.size() - 1 : static_cast<std::size_t>(r.answer);
    if (at >= answers.size())
        return;
    const auto it = answers.begin() + static_cast<std::ptrdiff_t>(at);
    const bool frame = it->kind == SimOutput::Kind::Frame;
    const std::string which = "answer " + std::to_string(at);
    switch (r.action) {
    case FaultRule::Action::Silence:
        if (it + 1 != answers.end())
            (it + 1)->delayMs += it->delayMs; // the rest keeps its times
        answers.erase(it);
        Note(notes, "fault: " + which + " not sent");
        break;
    case FaultRule::Action::Garbage: {
        SimOutput g = Garbage(r);
        // As in the whole-answer case, the garbage is sent at the target's time and the target
        // follows immediately after it.
        std::swap(g.delayMs, it->delayMs);
        answers.insert(it, std::move(g));
        Note(notes, "fault: garbage before " + which);
        break;
    }
    case FaultRule::Action::HalfFrame:
        if (frame) {
            it->kind = SimOutput::Kind::HalfFrame;
            it->bytes.resize(std::max<std::size_t>(1, it->bytes.size() / 2));
            Note(notes, "fault: half of " + which);
        }
        break;
    case FaultRule::Action::BadChecksum:
        if (frame) {
            it->kind = SimOutput::Kind::BadFrame;
            it->bytes.back() ^= 0xFF;
            Note(notes, "fault: wrong checksum in " + which);
        }
        break;
    case FaultRule::Action::HangUp: {
        const int delayMs = it->delayMs;
        // Drops the target and everything after it; the hang-up keeps the target's delay.
        answers.erase(it, answers.end());
        answers.push_back(SimOutput{SimOutput::Kind::HangUp, {}, delayMs, {}});
        Note(notes, "fault: hang-up instead of " + which);
        break;
    }
    case FaultRule::Action::Delay:
        it->delayMs += r.amount;
        Note(notes, "fault: " + which + " delayed " + std::to_string(r.amount) + " ms");
        break;
    case FaultRule::Action::Replace:
        *it = Replacement(r, it->delayMs);
        Note(notes, "fault: " + which + " replaced by an unrelated frame");
        break;
    }
}

void FaultInjector::ApplyTransfer(std::vector<SimOutput>& answers,
                                  std::vector<std::string>* notes) {
    // The size is re-read on every pass because Stall and HangUp shorten the list; the hang-up
    // appended after a HangUp is not Raw, so the loop ends without changing it.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].kind != SimOutput::Kind::Raw)
            continue;
        const auto t =
            std::find_if(transfers_.begin(), transfers_.end(), [&](const TransferFault& f) {
                // The output's note is compared with the file name, ignoring case, and the fault
                // must lie inside the data; when several faults match, the first one added wins.
                return SameName(f.fileName, answers[i].note) && f.atByte < answers[i].bytes.size();
            });
        if (t == transfers_.end())
            continue;
        Bytes& data = answers[i].bytes;
        const std::string at = " at byte " + std::to_string(t->atByte) + " of " + answers[i].note;
        switch (t->action) {
        case TransferFault::Action::Stall:
            // Keeps only the bytes before atByte, so atByte 100 sends bytes 0 to 99, and every
            // later output is dropped.
            data.resize(t->atByte);
            answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(i) + 1, answers.end());
            Note(notes, "fault: transfer stalls" + at);
            break;
        case TransferFault::Action::HangUp:
            data.resize(t->atByte);
            answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(i) + 1, answers.end());
            answers.push_back(SimOutput{SimOutput::Kind::HangUp, {}, 0, {}});
            Note(notes, "fault: hang-up" + at);
            break;
        case TransferFault::Action::Corrupt:
            data[t->atByte] ^= 0xFF;
            Note(notes, "fault: byte corrupted" + at);
            break;
        }
        // Removing the fault means it never fires on a later output or a later transfer.
        transfers_.erase(t);
    }
}

} // namespace sim
