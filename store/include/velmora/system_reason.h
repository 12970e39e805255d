#pragma once
// The operating system's reason for a failed call, in the words of the rest
// of the program's messages: the common errno values in Chinese, any other
// in the C library's own words.

#include <string>

namespace velmora {

std::string SystemReason(int error);

}  // namespace velmora
