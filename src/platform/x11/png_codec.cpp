#include "platform/x11/png_codec.h"

#include <array>
#include <cstring>

namespace sv::x11 {

namespace {

using Bytes = std::vector<uint8_t>;

const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = crcTable()[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void chunk(Bytes& out, const char* type, const Bytes& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// ---- inflate (RFC 1951)

class Inflater {
 public:
  Inflater(const uint8_t* data, size_t size) : in_(data), size_(size) {}

  bool run(Bytes& out) {
    int last = 0;
    do {
      last = bits(1);
      const int type = bits(2);
      if (failed_) return false;
      if (type == 0) {
        if (!stored(out)) return false;
      } else if (type == 1) {
        if (!fixedTables() || !codes(out)) return false;
      } else if (type == 2) {
        if (!dynamicTables() || !codes(out)) return false;
      } else {
        return false;
      }
    } while (!last);
    return !failed_;
  }

 private:
  struct Huffman {
    std::array<uint16_t, 16> count{};
    std::vector<uint16_t> symbol;
  };

  int bits(int need) {
    int val = bitBuf_;
    while (bitCount_ < need) {
      if (pos_ >= size_) {
        failed_ = true;
        return 0;
      }
      val |= int(in_[pos_++]) << bitCount_;
      bitCount_ += 8;
    }
    bitBuf_ = val >> need;
    bitCount_ -= need;
    return val & ((1 << need) - 1);
  }

  bool stored(Bytes& out) {
    bitBuf_ = 0;
    bitCount_ = 0;
    if (pos_ + 4 > size_) return false;
    const unsigned len = in_[pos_] | (in_[pos_ + 1] << 8);
    const unsigned nlen = in_[pos_ + 2] | (in_[pos_ + 3] << 8);
    pos_ += 4;
    if (len != (~nlen & 0xFFFF) || pos_ + len > size_) return false;
    out.insert(out.end(), in_ + pos_, in_ + pos_ + len);
    pos_ += len;
    return true;
  }

  static bool build(Huffman& h, const uint16_t* lengths, int n) {
    h.count.fill(0);
    h.symbol.assign(n, 0);
    for (int s = 0; s < n; ++s) h.count[lengths[s]]++;
    if (h.count[0] == n) return true;
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      left <<= 1;
      left -= h.count[len];
      if (left < 0) return false;
    }
    std::array<uint16_t, 16> offs{};
    for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.count[len];
    for (int s = 0; s < n; ++s) {
      if (lengths[s] != 0) h.symbol[offs[lengths[s]]++] = static_cast<uint16_t>(s);
    }
    return true;
  }

  int decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= bits(1);
      if (failed_) return -1;
      const int count = h.count[len];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return -1;
  }

  bool fixedTables() {
    uint16_t lengths[320];
    int s = 0;
    for (; s < 144; ++s) lengths[s] = 8;
    for (; s < 256; ++s) lengths[s] = 9;
    for (; s < 280; ++s) lengths[s] = 7;
    for (; s < 288; ++s) lengths[s] = 8;
    build(lencode_, lengths, 288);
    for (s = 0; s < 30; ++s) lengths[s] = 5;
    build(distcode_, lengths, 30);
    return true;
  }

  bool dynamicTables() {
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
    if (failed_ || nlen > 286 || ndist > 30) return false;
    uint16_t lengths[320] = {0};
    for (int i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<uint16_t>(bits(3));
    Huffman lencodes;
    if (!build(lencodes, lengths, 19)) return false;
    int index = 0;
    while (index < nlen + ndist) {
      int symbol = decode(lencodes);
      if (symbol < 0) return false;
      if (symbol < 16) {
        lengths[index++] = static_cast<uint16_t>(symbol);
        continue;
      }
      uint16_t len = 0;
      int repeat = 0;
      if (symbol == 16) {
        if (index == 0) return false;
        len = lengths[index - 1];
        repeat = 3 + bits(2);
      } else if (symbol == 17) {
        repeat = 3 + bits(3);
      } else {
        repeat = 11 + bits(7);
      }
      if (index + repeat > nlen + ndist) return false;
      while (repeat--) lengths[index++] = len;
    }
    if (lengths[256] == 0) return false;
    return build(lencode_, lengths, nlen) && build(distcode_, lengths + nlen, ndist);
  }

  bool codes(Bytes& out) {
    static const uint16_t lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint16_t lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint16_t dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    while (true) {
      int symbol = decode(lencode_);
      if (symbol < 0) return false;
      if (symbol < 256) {
        out.push_back(static_cast<uint8_t>(symbol));
      } else if (symbol == 256) {
        return true;
      } else {
        symbol -= 257;
        if (symbol >= 29) return false;
        const size_t len = lbase[symbol] + bits(lext[symbol]);
        const int dsym = decode(distcode_);
        if (dsym < 0 || dsym >= 30) return false;
        const size_t dist = dbase[dsym] + bits(dext[dsym]);
        if (failed_ || dist > out.size()) return false;
        const size_t from = out.size() - dist;
        for (size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
      }
    }
  }

  const uint8_t* in_;
  size_t size_;
  size_t pos_ = 0;
  int bitBuf_ = 0;
  int bitCount_ = 0;
  bool failed_ = false;
  Huffman lencode_, distcode_;
};

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

}  // namespace

std::vector<uint8_t> encodePng(const platform::ClipboardImage& image) {
  Bytes out(kSignature, kSignature + 8);
  Bytes ihdr;
  put32(ihdr, image.width);
  put32(ihdr, image.height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(out, "IHDR", ihdr);

  // Raw scanlines, each led by filter type 0.
  const size_t stride = size_t(image.width) * 4;
  Bytes raw;
  raw.reserve((stride + 1) * image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), image.rgba.begin() + y * stride, image.rgba.begin() + (y + 1) * stride);
  }
  Bytes z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  put32(z, (b << 16) | a);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

Result<platform::ClipboardImage> decodePng(const std::vector<uint8_t>& png) {
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return error("the image is not a PNG image");
  uint32_t width = 0, height = 0;
  int depth = 0, color = -1, interlace = 0;
  Bytes idat, palette, trns;
  size_t pos = 8;
  bool ended = false;
  while (pos + 12 <= png.size() && !ended) {
    const uint32_t len = get32(&png[pos]);
    if (len > png.size() - pos - 12) return error("the PNG image is cut short");
    const std::string type(reinterpret_cast<const char*>(&png[pos + 4]), 4);
    const uint8_t* data = &png[pos + 8];
    if (type == "IHDR" && len >= 13) {
      width = get32(data);
      height = get32(data + 4);
      depth = data[8];
      color = data[9];
      interlace = data[12];
    } else if (type == "PLTE") {
      palette.assign(data, data + len);
    } else if (type == "tRNS") {
      trns.assign(data, data + len);
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + len);
    } else if (type == "IEND") {
      ended = true;
    }
    pos += 12 + len;
  }
  const int channels = color == 0 ? 1 : color == 2 ? 3 : color == 3 ? 1 : color == 4 ? 2 : color == 6 ? 4 : 0;
  if (channels == 0 || width == 0 || height == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)) {
    return error("the PNG image has a form that cannot be read");
  }
  if (interlace != 0) return error("interlaced PNG images cannot be read");
  if (uint64_t(width) * height > (uint64_t(1) << 28)) return error("the PNG image is too large");
  if (idat.size() < 2) return error("the PNG image holds no pixels");

  Bytes raw;
  Inflater inflater(idat.data() + 2, idat.size() - 2);
  if (!inflater.run(raw)) return error("the PNG image data is damaged");

  const size_t bitsPerPixel = size_t(channels) * depth;
  const size_t stride = (width * bitsPerPixel + 7) / 8;
  const size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
  if (raw.size() < (stride + 1) * height) return error("the PNG image is cut short");

  Bytes prev(stride, 0), line(stride);
  platform::ClipboardImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t(width) * height * 4);
  const int maxValue = (1 << std::min(depth, 8)) - 1;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = &raw[y * (stride + 1)];
    const uint8_t filter = src[0];
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      int v = src[1 + i];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: v += paeth(a, b, c); break;
        default: return error("the PNG image data is damaged");
      }
      line[i] = static_cast<uint8_t>(v);
    }
    // One sample: 16-bit samples keep their high byte, small ones are scaled up to 8 bits.
    auto sample = [&](size_t index) -> int {
      if (depth == 16) return line[index * 2];
      if (depth == 8) return line[index];
      const size_t bit = index * depth;
      const int raw = (line[bit / 8] >> (8 - depth - bit % 8)) & maxValue;
      return color == 3 ? raw : raw * 255 / maxValue;
    };
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* px = &image.rgba[(size_t(y) * width + x) * 4];
      const size_t base = size_t(x) * channels;
      int r = 0, g = 0, bl = 0, al = 255;
      if (color == 3) {
        const int idx = depth == 8 ? line[x] : sample(x);
        if (size_t(idx) * 3 + 2 >= palette.size()) return error("the PNG image data is damaged");
        r = palette[idx * 3], g = palette[idx * 3 + 1], bl = palette[idx * 3 + 2];
        if (size_t(idx) < trns.size()) al = trns[idx];
      } else if (color == 0 || color == 4) {
        r = g = bl = sample(base);
        if (color == 4) al = sample(base + 1);
        else if (trns.size() >= 2) {
          const int key = depth == 16 ? trns[0] : (trns[0] << 8 | trns[1]) * 255 / std::max(1, maxValue);
          if (depth == 8 ? r == trns[1] : r == key) al = 0;
        }
      } else {
        r = sample(base), g = sample(base + 1), bl = sample(base + 2);
        if (color == 6) al = sample(base + 3);
        else if (trns.size() >= 6 && depth == 8 && r == trns[1] && g == trns[3] && bl == trns[5]) al = 0;
      }
      px[0] = uint8_t(r), px[1] = uint8_t(g), px[2] = uint8_t(bl), px[3] = uint8_t(al);
    }
    std::swap(prev, line);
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
  const uint32_t height = static_cast<uint32_t>(h < 0 ? -h : h);
  const size_t stride = ((size_t(w) * bitCount + 31) / 32) * 4;
  if (uint64_t(w) * height > (uint64_t(1) << 28) || offset + stride * height > bmp.size()) {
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
