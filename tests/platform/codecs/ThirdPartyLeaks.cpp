// The HEVC encoder behind libheif, used to write HEIF test files, keeps a few buffers
// until the process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
