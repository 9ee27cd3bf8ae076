#pragma once
// The algebra's hashing of texts: TextHash, cheap for the short texts tables hold by the million, and
// TextIds, a flat map of texts to dense numbers that answers a probe of a short text without reading the
// texts it holds. Internal to vx.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace VX {

// A text's hash. A text of up to 16 bytes is read as two words that hold it all (with its length they
// tell it from every other text) and mixed by one multiplication; longer ones take the standard hash.
// Being a type of its own, it also keeps the library's maps hashing however few keys they hold (under the
// standard hash's name they scan their keys while they hold few).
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
  static std::uint64_t mixed(Words w, std::size_t n) noexcept {
    unsigned __int128 const product =
        static_cast<unsigned __int128>(w.a ^ 0xa0761d6478bd642full) * (w.b ^ 0xe7037ed1a0b428dbull ^ n);
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }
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

// Texts numbered 0, 1, ... in the order they were first added. The map keeps views of the longer texts:
// their bytes must outlive it and stay where they are.
class TextIds {
public:
  static constexpr std::uint32_t Missing = ~std::uint32_t(0);

  void reserve(std::size_t texts);
  // The text's number, added as the next one when new.
  std::uint32_t add(std::string_view text);
  // The text's number; Missing when it was never added.
  std::uint32_t find(std::string_view text) const noexcept {
    if (slots.empty()) return Missing;
    Probe const probe(text);
    for (std::size_t s = probe.hash & mask;; s = (s + 1) & mask) {
      Slot const& slot = slots[s];
      if (slot.id == Missing) return Missing;
      if (probe.matches(slot) && (text.size() <= TextHash::ShortText || texts[slot.id] == text)) return slot.id;
    }
  }
  std::size_t size() const noexcept { return texts.size(); }
  // The text numbered id < size().
  std::string_view text(std::uint32_t id) const noexcept { return texts[id]; }

private:
  // A text's words (for a long text its hash) and length, and the number it was given.
  struct Slot {
    TextHash::Words words;
    std::uint32_t size = 0;
    std::uint32_t id = Missing;
  };
  struct Probe {
    explicit Probe(std::string_view text) noexcept;
    bool matches(Slot const& slot) const noexcept {
      return slot.size == size && slot.words.a == words.a && slot.words.b == words.b;
    }
    TextHash::Words words;
    std::uint32_t size;
    std::uint64_t hash;
  };

  // Room for that many texts.
  void rehash(std::size_t texts);
  // Puts the text numbered id in the first free slot from its hash on.
  void place(std::uint32_t id) noexcept;

  std::vector<std::string_view> texts;
  std::vector<Slot> slots;
  std::size_t mask = 0;
};

inline TextIds::Probe::Probe(std::string_view text) noexcept : size(static_cast<std::uint32_t>(text.size())) {
  if (text.size() <= TextHash::ShortText) {
    words = TextHash::words(text);
    hash = TextHash::mixed(words, text.size());
  } else {
    hash = TextHash{}(text);
    words.a = hash;
  }
}

}  // namespace VX
