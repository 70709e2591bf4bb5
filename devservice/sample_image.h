#pragma once

#include <string>

namespace devservice {

// A PNG of a soft diagonal colour gradient with a lighter disc, width × height pixels, RGB, for the
// scripted generated images. Written without compression: the stand-in needs no image library.
std::string samplePng(int width, int height);

} // namespace devservice
