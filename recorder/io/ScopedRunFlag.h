#pragma once

// Sets a "run under way" flag for the span of a scope, and clears it on every way out.
class ScopedRunFlag {
public:
    explicit ScopedRunFlag(bool& flag) : FFlag(flag) { FFlag = true; }
    ~ScopedRunFlag() { FFlag = false; }
    ScopedRunFlag(const ScopedRunFlag&) = delete;
    ScopedRunFlag& operator=(const ScopedRunFlag&) = delete;

private:
    bool& FFlag;
};
