// No engine images: the sanitizer build, where every engine is built and
// destroyed under AddressSanitizer's eye, and the generator that makes them.
#include "query/engine_image.h"

namespace velmora {

std::span<const EmbeddedEngineImage> EmbeddedEngineImages() { return {}; }

}  // namespace velmora
