// Qt keeps the flick-gesture recognizer that QScroller::grabGesture registers until the
// process ends without freeing it; LeakSanitizer would report it in every window test.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QScroller::grabGesture\n";
}
#endif
