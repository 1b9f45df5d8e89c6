/*
 * Draws an invented street map around a coordinate and encodes it as a PNG without an image
 * library. The point is projected to world pixels, a zoom is chosen to fit the precision circle,
 * and each pixel gets a color computed from its world position alone. Rows are packed two pixels
 * to a byte, wrapped in an uncompressed zlib stream and written as PNG chunks. Nothing is random,
 * so equal arguments give equal images.
 */
#include "plano.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace simulado {
namespace {

// Web Mercator: metres per pixel and world pixels at a zoom level (256-pixel tiles).
constexpr double kPi = 3.14159265358979323846;
double metros_por_pixel(double lat, int zoom) { return 156543.03392 * std::cos(lat * kPi / 180) / std::pow(2.0, zoom); }
double mundo_x(double lon, int zoom) { return (lon + 180) / 360 * 256 * std::pow(2.0, zoom); }
double mundo_y(double lat, int zoom) {
  // The projection runs to infinity at the poles, so the latitude is limited first. The result
  // grows southwards, as image rows do.
  double r = std::clamp(lat, -85.0, 85.0) * kPi / 180;
  return (1 - std::log(std::tan(r) + 1 / std::cos(r)) / kPi) / 2 * 256 * std::pow(2.0, zoom);
}

// Mixes two block coordinates into a repeatable number; unsigned arithmetic makes the overflow
// well defined.
std::uint32_t mezcla(std::int64_t a, std::int64_t b) {
  std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4FULL;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h);
}

std::int64_t piso(double v, std::int64_t paso) { return static_cast<std::int64_t>(std::floor(v / static_cast<double>(paso))); }
// The result is never negative, which keeps the grid regular left of the world's origin: -3 with
// step 64 gives 61, where plain % would give -3.
std::int64_t resto(double v, std::int64_t paso) {
  auto i = static_cast<std::int64_t>(std::floor(v));
  return ((i % paso) + paso) % paso;
}

// Palette (4 bits a pixel).
enum Color : std::uint8_t { kManzana, kCalle, kAvenida, kParque, kAgua, kBorde };
// Indexed by Color, so both must keep the same order, and indices must stay below 16 to fit in 4
// bits.
constexpr std::array<std::array<std::uint8_t, 3>, 6> kPaleta{{
    {0xE8, 0xE4, 0xDA}, {0xFF, 0xFF, 0xFF}, {0xF6, 0xE7, 0xB0}, {0xCF, 0xE6, 0xC4}, {0xBF, 0xD9, 0xEC}, {0xD6, 0xD0, 0xC2}}};

Color color_en(double wx, double wy) {
  constexpr std::int64_t kManzanaPx = 64, kAvenidaPx = 320;
  // Avenues are tested before streets because 320 is a multiple of 64: each avenue lies on a
  // street line and would otherwise be painted as a street.
  if (resto(wx, kAvenidaPx) < 10 || resto(wy, kAvenidaPx) < 10) return kAvenida;
  if (resto(wx, kManzanaPx) < 6 || resto(wy, kManzanaPx) < 6) return kCalle;
  // The hash uses the block's coordinates, not the pixel's, so a whole block is water or park
  // together.
  auto h = mezcla(piso(wx, kManzanaPx), piso(wy, kManzanaPx));
  if (h % 23 == 0) return kAgua;
  if (h % 7 == 0) return kParque;
  auto mx = resto(wx, kManzanaPx), my = resto(wy, kManzanaPx);
  // Pixels 0 to 5 are already street, so the border is 6 and 7 on one side and 62 and 63 on the
  // other.
  if (mx < 8 || my < 8 || mx > kManzanaPx - 3 || my > kManzanaPx - 3) return kBorde;
  return kManzana;
}

std::uint32_t crc32(const std::string& datos, std::size_t desde = 0) {
  static const auto tabla = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::size_t i = desde; i < datos.size(); ++i) c = tabla[(c ^ static_cast<std::uint8_t>(datos[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}

// PNG integers and the zlib checksum put the most significant byte first.
void poner32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void trozo(std::string& png, const char* tipo, const std::string& datos) {
  // The length counts the data alone, while the CRC also covers the four letters of the type.
  poner32(png, static_cast<std::uint32_t>(datos.size()));
  std::string cuerpo(tipo, 4);
  cuerpo += datos;
  png += cuerpo;
  poner32(png, crc32(cuerpo));
}

// A zlib stream of stored (uncompressed) blocks: no compression library needed.
std::string zlib_guardado(const std::string& crudo) {
  std::string z{"\x78\x01", 2};
  std::size_t i = 0;
  do {
    // A stored block holds its length in 16 bits, so 70000 bytes become blocks of 65535 and 4465.
    // The do loop still writes one final block when there is no data.
    std::size_t n = std::min<std::size_t>(65535, crudo.size() - i);
    bool ultimo = i + n == crudo.size();
    z.push_back(static_cast<char>(ultimo ? 1 : 0));
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    // The format repeats the length with its bits inverted, as a check for the decoder.
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(crudo, i, n);
    i += n;
  } while (i < crudo.size());
  // Adler-32 of the raw bytes, without the block headers; b goes in the high half.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : crudo) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  poner32(z, (b << 16) | a);
  return z;
}

}  // namespace

PlanoDibujado dibujar_plano(double lat, double lon, double precisionM, int ancho, int alto) {
  PlanoDibujado p;
  p.ancho = ancho;
  p.alto = alto;
  double precision = precisionM > 0 ? precisionM : 1;
  // The largest zoom whose circle still fits in the image with a margin.
  int zoom = 18;
  while (zoom > 3 && precision / metros_por_pixel(lat, zoom) > 0.42 * std::min(ancho, alto)) --zoom;
  p.zoom = zoom;
  // With latitude 0, precision 100 and a 400 by 300 image the limit is 126 pixels: zoom 18 gives
  // about 167, so 17 is used and the radius is about 84. At the minimum zoom of 3 the circle may
  // exceed the limit.
  p.radioPx = precision / metros_por_pixel(lat, zoom);

  // World position of the top left corner, placed so that the requested point falls at the center.
  double x0 = mundo_x(lon, zoom) - ancho / 2.0, y0 = mundo_y(lat, zoom) - alto / 2.0;
  std::string crudo;
  // One filter byte plus half a byte per pixel, rounded up: a width of 5 takes 4 bytes.
  std::size_t porFila = 1 + (static_cast<std::size_t>(ancho) + 1) / 2;
  crudo.reserve(porFila * static_cast<std::size_t>(alto));
  for (int y = 0; y < alto; ++y) {
    crudo.push_back(0);  // no filter
    for (int x = 0; x < ancho; x += 2) {
      auto alto4 = color_en(x0 + x, y0 + y);
      // With an odd width the last low half has no pixel and is filled with color 0.
      auto bajo4 = x + 1 < ancho ? color_en(x0 + x + 1, y0 + y) : kManzana;
      crudo.push_back(static_cast<char>((alto4 << 4) | bajo4));
    }
  }

  std::string& png = p.png;
  png = std::string("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  poner32(ihdr, static_cast<std::uint32_t>(ancho));
  poner32(ihdr, static_cast<std::uint32_t>(alto));
  // The explicit length is needed because the text contains zero bytes, at which a plain C string
  // would end.
  ihdr += std::string{"\x04\x03\x00\x00\x00", 5};  // 4 bits, palette
  trozo(png, "IHDR", ihdr);
  std::string plte;
  for (const auto& c : kPaleta)
    for (auto v : c) plte.push_back(static_cast<char>(v));
  // The palette must come before the image data, and IEND must close the file.
  trozo(png, "PLTE", plte);
  trozo(png, "IDAT", zlib_guardado(crudo));
  trozo(png, "IEND", "");
  return p;
}

}  // namespace simulado
