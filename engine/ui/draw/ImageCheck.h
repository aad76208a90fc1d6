#pragma once
// What the sprite atlas asks of an icon file before the image decoder sees it: a PNG
// whose chunks lie inside the file, without the empty image-data chunk the decoder
// mishandles.
#include <string>
#include <string_view>

namespace eng {

// Empty when sound, else what is wrong.
std::string CheckPng(std::string_view bytes);

} // namespace eng
