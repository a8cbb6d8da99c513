#pragma once

// Who holds the scanner: the recorder while it talks to it, a diagnosis session (across the
// screens it opens), an automatic search for its whole run, the identification's exchanges. While
// the port is held nothing else may open, search or identify it. Holds are counted, taken and
// released on the main thread.

#include <functional>

class ScannerHold {
public:
    static void Take();
    // rearmSearch: the holder closed or left the port in a state the port search must look at
    // again. The last release arms the port search when any release asked for it or when a
    // search was put off while the port was held.
    static void Release(bool rearmSearch = false);
    static bool Held();
    static int Count();

    // What arms the port search; set by the scanner detection.
    static void SetOnLastRelease(std::function<void()> armSearch);
    // A port search that was due while the port was held; it runs at the last release.
    static void DeferSearch();
};

// One hold for the span of a scope.
class ScopedScannerHold {
public:
    explicit ScopedScannerHold(bool rearmSearch = false) : FRearm(rearmSearch) {
        ScannerHold::Take();
    }
    ~ScopedScannerHold() { ScannerHold::Release(FRearm); }
    ScopedScannerHold(const ScopedScannerHold&) = delete;
    ScopedScannerHold& operator=(const ScopedScannerHold&) = delete;

private:
    bool FRearm;
};
