#include "devservice/sample_image.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace devservice {

namespace {

uint32_t crc32(const std::string &data, size_t from)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(std::string &out, uint32_t v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void chunk(std::string &png, const char *type, const std::string &data)
{
    put32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png += type;
    png += data;
    put32(png, crc32(png, start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string storedZlib(const std::string &raw)
{
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out += char(last ? 1 : 0);
        out += char(n & 0xFF);
        out += char(n >> 8);
        out += char(~n & 0xFF);
        out += char((~n >> 8) & 0xFF);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

} // namespace

std::string samplePng(int width, int height)
{
    std::string raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 3));
    const double cx = width * 0.62, cy = height * 0.38, radius = std::min(width, height) * 0.22;
    for (int y = 0; y < height; ++y) {
        raw += char(0); // no filter
        for (int x = 0; x < width; ++x) {
            const double t = (double(x) / width + double(y) / height) / 2;
            double r = 48 + 160 * t, g = 135 - 60 * t, b = 206 - 40 * t;
            const double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < radius * radius) {
                r = r + (255 - r) * 0.55;
                g = g + (240 - g) * 0.55;
                b = b + (200 - b) * 0.55;
            }
            raw += char(int(r));
            raw += char(int(g));
            raw += char(int(b));
        }
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header += char(8); // bits per channel
    header += char(2); // RGB
    header += std::string(3, '\0');
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", storedZlib(raw));
    chunk(png, "IEND", std::string());
    return png;
}

} // namespace devservice
