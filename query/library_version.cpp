// The library's version as it was built, for programs built against other
// headers to ask.

#include "velmora/version.h"

namespace velmora {

LibraryVersionNumbers LibraryVersion() { return {VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_PATCH}; }

const char* LibraryVersionText() { return VELMORA_VERSION_TEXT; }

}  // namespace velmora
