// PNG files of the page pictures, written with libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Encodes an image of 8-bit RGBA pixels (`stride` bytes a row) as PNG bytes.
// False with `error` for an empty or oversized image or an encoder failure.
bool EncodePng(int width, int height, const uint8_t* rgba, size_t stride, std::string& png, std::string& error);

// Encodes and writes it through a temporary file, so that a failed save
// leaves any earlier file of that name as it was.
bool WritePngFile(const std::filesystem::path& path, int width, int height, const uint8_t* rgba, size_t stride,
                  std::string& error);
