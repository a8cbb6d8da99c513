/*
 * Counts holds in file-level state. When a release brings the count to zero, the stored callback
 * runs only if a search was due, either from a rearm request or from DeferSearch, and that flag is
 * then cleared.
 */
#include "link/ScannerHold.h"

#include <utility>

namespace {

int holds = 0;
bool searchDue = false;
std::function<void()> onLastRelease;

} // namespace

void ScannerHold::Take() {
    ++holds;
}

void ScannerHold::Release(bool rearmSearch) {
    if (holds == 0)
        return;
    searchDue = searchDue || rearmSearch;
    if (--holds > 0 || !searchDue)
        return;
    searchDue = false;
    if (onLastRelease)
        onLastRelease();
}

bool ScannerHold::Held() {
    return holds > 0;
}

int ScannerHold::Count() {
    return holds;
}

void ScannerHold::SetOnLastRelease(std::function<void()> armSearch) {
    onLastRelease = std::move(armSearch);
}

void ScannerHold::DeferSearch() {
    if (holds > 0)
        searchDue = true;
}
