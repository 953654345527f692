#include "platform/x11/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace sv::x11 {

namespace {

using Bytes = std::vector<uint8_t>;

// Images beyond this many pixels (a 16384x16384 picture) are refused before any pixel memory
// is taken: clipboard content comes from any program.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// libpng reports errors by longjmp to the setjmp of the call: every C++ object made after that
// point lives in this record, outside the frame the jump returns to, so none is skipped.
struct PngCall {
  const Bytes* input = nullptr;
  size_t read = 0;
  Bytes* output = nullptr;
  std::vector<png_bytep> rows;
  char message[160] = {0};
};

void onError(png_structp png, png_const_charp text) {
  auto* call = static_cast<PngCall*>(png_get_error_ptr(png));
  std::snprintf(call->message, sizeof call->message, "%s", text);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readInput(png_structp png, png_bytep into, size_t size) {
  auto* call = static_cast<PngCall*>(png_get_io_ptr(png));
  if (size > call->input->size() - call->read) png_error(png, "the PNG image is cut short");
  std::memcpy(into, call->input->data() + call->read, size);
  call->read += size;
}

void writeOutput(png_structp png, png_bytep data, size_t size) {
  auto* call = static_cast<PngCall*>(png_get_io_ptr(png));
  call->output->insert(call->output->end(), data, data + size);
}

void flushOutput(png_structp) {}

// The pixels of a PNG image as 8-bit RGBA rows top to bottom: palettes and small depths are
// expanded, 16-bit samples keep their high byte, grey becomes RGB, and a transparent colour
// (tRNS) becomes alpha. False with call.message on any error.
bool readRgba(PngCall& call, platform::ClipboardImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &call, onError, onWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &call, readInput);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (uint64_t(width) * height > kMaxPixels) png_error(png, "the PNG image is too large");
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "the PNG image has a form that cannot be read");
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t(width) * height * 4);
  call.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) call.rows[y] = image.rgba.data() + size_t(y) * width * 4;
  png_read_image(png, call.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool writeRgba(PngCall& call, const platform::ClipboardImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &call, onError, onWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  call.rows.resize(image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    call.rows[y] = const_cast<png_bytep>(image.rgba.data() + size_t(y) * image.width * 4);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &call, writeOutput, flushOutput);
  // The clipboard hands the image on at once: speed over size.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, call.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> encodePng(const platform::ClipboardImage& image) {
  if (image.width == 0 || image.height == 0 || image.rgba.size() != size_t(image.width) * image.height * 4) return {};
  Bytes out;
  PngCall call;
  call.output = &out;
  if (!writeRgba(call, image)) return {};
  return out;
}

Result<platform::ClipboardImage> decodePng(const std::vector<uint8_t>& png) {
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) return error("the image is not a PNG image");
  PngCall call;
  call.input = &png;
  platform::ClipboardImage image;
  if (!readRgba(call, image)) {
    return error(std::string("the PNG image cannot be read: ") + (call.message[0] != 0 ? call.message : "out of memory"));
  }
  return image;
}

Result<platform::ClipboardImage> decodeBmp(const std::vector<uint8_t>& bmp) {
  auto le32 = [&](size_t at) { return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 3]) << 24; };
  auto le16 = [&](size_t at) { return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8; };
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return error("the image is not a bitmap");
  const uint32_t offset = le32(10);
  const int32_t w = static_cast<int32_t>(le32(18));
  const int32_t h = static_cast<int32_t>(le32(22));
  const uint32_t bitCount = le16(28), compression = le32(30);
  if (w <= 0 || h == 0 || (bitCount != 24 && bitCount != 32) || (compression != 0 && compression != 3)) {
    return error("the bitmap has a form that cannot be read");
  }
  // In 64 bits: the most negative height has no positive counterpart in 32.
  const uint64_t rows = h < 0 ? uint64_t(-int64_t(h)) : uint64_t(h);
  if (uint64_t(w) * rows > kMaxPixels) return error("the bitmap is too large");
  const uint32_t height = static_cast<uint32_t>(rows);
  const size_t stride = ((size_t(w) * bitCount + 31) / 32) * 4;
  if (offset < 54 || offset > bmp.size() || stride * height > bmp.size() - offset) {
    return error("the bitmap is cut short");
  }
  platform::ClipboardImage image;
  image.width = static_cast<uint32_t>(w);
  image.height = height;
  image.rgba.resize(size_t(w) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t srcRow = h > 0 ? height - 1 - y : y;  // positive height: stored bottom up
    const uint8_t* src = &bmp[offset + srcRow * stride];
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = src + size_t(x) * (bitCount / 8);
      uint8_t* px = &image.rgba[(size_t(y) * w + x) * 4];
      px[0] = p[2], px[1] = p[1], px[2] = p[0], px[3] = bitCount == 32 ? p[3] : 255;
    }
  }
  return image;
}

}  // namespace sv::x11
