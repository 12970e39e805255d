// velmora-query linked with -static: SQLite's loader of extensions calls
// dlopen, which a static program can use only with the very glibc it was
// linked against (the linker warns of this). The chart library never loads
// extensions, so the call is wrapped (-Wl,--wrap=dlopen) to this, which
// loads nothing; SQLite then reports the extension as not found.
#include <stddef.h>

void* __wrap_dlopen(const char* file, int mode);

void* __wrap_dlopen(const char* file, int mode) {
  (void)file;
  (void)mode;
  return NULL;
}
