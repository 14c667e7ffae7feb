// The web engine's prebuilt library frees some of its own objects with a
// sized delete of a base class (seen in ~WebContentsAdapter). The sanitizer
// intercepts that delete and stops the program, though the fault is neither
// ours nor reachable from our code, and the library cannot be rebuilt here.
// This one check is switched off for executables that show the viewer; every
// other check stays on, and options given in ASAN_OPTIONS take precedence.
// Memory the engine's library, and the font configuration it loads, keep
// until exit is not ours either; only leaks whose stack passes through one of
// those two libraries are suppressed (the unwinder cannot walk through them
// back to a caller, so the library names are all a report shows).
extern "C" {
// NOLINTNEXTLINE: names fixed by the sanitizer runtime.
const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
}
