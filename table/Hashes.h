#pragma once
// The algebra's hashes: one 64-bit mixer, and on it the hash of a text, cheap for the short texts tables
// hold by the million, and the hash of a number's bits. Internal to vx.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace VX {

// Two words mixed into one hash by a single wide multiplication, folded: both halves of the product take
// part, so that words differing only in their high bits still differ in the hash's low bits.
inline std::uint64_t mixWords(std::uint64_t a, std::uint64_t b) noexcept {
  unsigned __int128 const product =
      static_cast<unsigned __int128>(a ^ 0xa0761d6478bd642full) * (b ^ 0xe7037ed1a0b428dbull);
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A text's hash. A text of up to 16 bytes is read as two words that hold it all (with its length they
// tell it from every other text) and mixed; longer ones take the standard hash. Being a type of its own,
// it also keeps the library's maps hashing however few keys they hold (under the standard hash's name
// they scan their keys while they hold few).
struct TextHash {
  // The two words of a text of up to 16 bytes: overlapping loads of its first and last bytes.
  struct Words {
    std::uint64_t a = 0, b = 0;
  };
  static constexpr std::size_t ShortText = 16;

  static Words words(std::string_view text) noexcept {
    char const* const p = text.data();
    std::size_t const n = text.size();
    Words w;
    if (n >= 8) {
      w.a = load<std::uint64_t>(p);
      w.b = load<std::uint64_t>(p + n - 8);
    } else if (n >= 4) {
      w.a = load<std::uint32_t>(p);
      w.b = load<std::uint32_t>(p + n - 4);
    } else if (n > 0) {
      w.a = std::uint64_t(static_cast<unsigned char>(p[0])) << 16 |
            std::uint64_t(static_cast<unsigned char>(p[n >> 1])) << 8 | static_cast<unsigned char>(p[n - 1]);
    }
    return w;
  }
  static std::uint64_t mixed(Words w, std::size_t n) noexcept { return mixWords(w.a, w.b ^ n); }
  std::size_t operator()(std::string_view text) const noexcept {
    if (text.size() > ShortText) return std::hash<std::string_view>{}(text);
    return mixed(words(text), text.size());
  }

private:
  template <class Word>
  static std::uint64_t load(char const* p) noexcept {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
};

// The hash of a number's bits.
inline std::uint64_t numberHash(std::uint64_t bits) noexcept { return mixWords(bits, 0); }

}  // namespace VX
