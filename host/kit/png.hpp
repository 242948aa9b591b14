// PNG output of pictures: indexed, in the smallest bit depth their palette needs, with the pixel
// aspect that makes them show 4:3.
#pragma once

#include <cstdio>
#include <string>

#include "host/kit/picture.hpp"

namespace host {

// Writes `picture` as an indexed PNG with its palette (each 6-bit component through
// screen::EightBit) and a pHYs chunk to `file`.
bool WritePng(const Picture& picture, std::FILE* file, std::string& error);

}  // namespace host
