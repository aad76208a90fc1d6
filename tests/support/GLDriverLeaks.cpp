// Linked into the test programs that open a GL context. The driver keeps memory it never
// frees and unloads itself before LeakSanitizer looks, so its leaks come without a stack
// that could be told from ours: leak checking is off in these programs (memory errors
// are still caught), and our own leaks are checked by the tests that run without GL.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
