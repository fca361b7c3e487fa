/*
 * Encodes RGBA pixels as PNG in memory, then saves the result. EncodePng checks the size, sets up
 * libpng and points one row pointer at each line of the caller's pixels; Encode then runs the
 * library, whose output arrives through AppendBytes. A libpng error goes through OnError, which
 * stores the text in the caller's error string and jumps back into Encode, so that EncodePng frees
 * the structures on both outcomes.
 */
#include "shell/picture/png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/files.h"

namespace {

// Larger than any screen, small enough that the row pointers stay cheap.
constexpr int kMaxSide = 32768;

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Memory output has nothing to flush, but a null callback would make libpng use its default one,
// which treats the io pointer as a FILE.
void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message ? message : "PNG encoder failure";
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The libpng calls live in their own frame, holding no object with a
// destructor, because the error handler leaves it by longjmp.
bool Encode(png_structp png, png_infop info, int width, int height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

bool EncodePng(int width, int height, const uint8_t* rgba, size_t stride, std::string& png, std::string& error) {
  png.clear();
  // Rows may be padded but not short: a width of 100 needs a stride of at least 400.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !rgba ||
      stride < static_cast<size_t>(width) * 4) {
    error = "the picture is empty or too large";
    return false;
  }
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  if (!writer || !info) {
    png_destroy_write_struct(&writer, nullptr);
    error = "out of memory for the PNG encoder";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * stride);
  png_set_write_fn(writer, &png, AppendBytes, Flush);
  const bool ok = Encode(writer, info, width, height, rows.data());
  png_destroy_write_struct(&writer, &info);
  // An error can come after some bytes were appended, so the partial image is dropped.
  if (!ok) png.clear();
  return ok;
}

bool WritePngFile(const std::filesystem::path& path, int width, int height, const uint8_t* rgba, size_t stride,
                  std::string& error) {
  std::string png;
  if (!EncodePng(width, height, rgba, stride, png, error)) return false;
  return AtomicWriteFile(path, png, &error);
}
