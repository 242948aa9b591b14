// The size of the picture on the page: the window's rule, so that the page and the window show
// the machine alike.
#pragma once

#include "host/kit/picture/layout.hpp"

namespace host::web {

// The picture's size in an area of `areaWidth` x `areaHeight` device pixels: the largest whole
// multiple (2 or more) of the 640 x 480 frame that fits, else the largest sharp 4:3 frame
// (PictureRect); empty when the area has none.
FrameSize PagePictureSize(int areaWidth, int areaHeight);

}  // namespace host::web
