#pragma once
// DenseIds: keys numbered 0, 1, ... in the order they were first added, for the algebra's passes that
// meet each row's value once and want a small number for it. An open-addressed table whose slots hold a
// digest of their key beside its number: a probe compares digests, and reads a held key only where its
// digest leaves it unsure. TextIds numbers texts, NumberIds the bits of numbers. Internal to vx.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "table/Hashes.h"

namespace VX {

inline constexpr std::uint32_t NoId = ~std::uint32_t(0);

// Kind tells how keys are digested: its Key, a Probe (a key's digest with its hash) made by probe(key),
// a Slot holding a digest and `std::uint32_t id = NoId`, made by slot(probe, id); matches(slot, probe)
// tells whether the slot's key may be the probe's, and settled(key) whether matches is then the answer
// for that key (else the keys are compared).
template <class Kind>
class DenseIds {
public:
  using Key = typename Kind::Key;
  static constexpr std::uint32_t Missing = NoId;

  // Room for that many keys without growing.
  void reserve(std::size_t count) {
    held.reserve(count);
    if (slotsFor(count) > slots.size()) rehash(count);
  }
  // The key's number, added as the next one when new.
  std::uint32_t add(Key key) {
    typename Kind::Probe const probe = Kind::probe(key);
    std::uint32_t const known = find(key, probe);
    if (known != Missing) return known;
    if (slotsFor(held.size() + 1) > slots.size()) rehash(2 * (held.size() + 1));
    auto const id = static_cast<std::uint32_t>(held.size());
    held.push_back(key);
    place(probe, id);
    return id;
  }
  // The key's number; Missing when it was never added.
  std::uint32_t find(Key key) const noexcept {
    if (slots.empty()) return Missing;
    return find(key, Kind::probe(key));
  }
  std::size_t size() const noexcept { return held.size(); }
  // The key numbered id < size(), and all of them by number.
  Key key(std::uint32_t id) const noexcept { return held[id]; }
  std::vector<Key> const& keys() const noexcept { return held; }

private:
  using Slot = typename Kind::Slot;

  // The slots for that many keys: a few keys get four slots each, so that most probes end at their first
  // slot; many get two, so that the slots stay a small part of what the keys themselves take.
  static std::size_t slotsFor(std::size_t count) noexcept { return count <= 64 ? 4 * count : 2 * count; }

  std::uint32_t find(Key key, typename Kind::Probe const& probe) const noexcept {
    if (slots.empty()) return Missing;
    for (std::size_t s = probe.hash & mask;; s = (s + 1) & mask) {
      Slot const& slot = slots[s];
      if (slot.id == Missing) return Missing;
      if (Kind::matches(slot, probe) && (Kind::settled(key) || held[slot.id] == key)) return slot.id;
    }
  }
  // Room for that many keys.
  void rehash(std::size_t count) {
    std::size_t size = 16;
    while (size < slotsFor(count)) size *= 2;
    slots.assign(size, Slot());
    mask = size - 1;
    for (std::size_t id = 0; id < held.size(); ++id) place(Kind::probe(held[id]), static_cast<std::uint32_t>(id));
  }
  // Puts the key numbered id in the first free slot from its hash on.
  void place(typename Kind::Probe const& probe, std::uint32_t id) noexcept {
    std::size_t s = probe.hash & mask;
    while (slots[s].id != Missing) s = (s + 1) & mask;
    slots[s] = Kind::slot(probe, id);
  }

  std::vector<Key> held;
  std::vector<Slot> slots;
  std::size_t mask = 0;
};

// Texts by their words (for a long text its hash) and length, which tell a text of up to 16 bytes from
// every other. The map keeps views of the texts: their bytes must outlive it and stay where they are.
struct TextKeys {
  using Key = std::string_view;
  struct Probe {
    TextHash::Words words;
    std::uint32_t size;
    std::uint64_t hash;
  };
  struct Slot {
    TextHash::Words words;
    std::uint32_t size = 0;
    std::uint32_t id = NoId;
  };
  static Probe probe(std::string_view text) noexcept {
    Probe probe{{}, static_cast<std::uint32_t>(text.size()), 0};
    if (text.size() <= TextHash::ShortText) {
      probe.words = TextHash::words(text);
      probe.hash = TextHash::mixed(probe.words, text.size());
    } else {
      probe.hash = TextHash{}(text);
      probe.words.a = probe.hash;
    }
    return probe;
  }
  static Slot slot(Probe const& probe, std::uint32_t id) noexcept { return Slot{probe.words, probe.size, id}; }
  static bool matches(Slot const& slot, Probe const& probe) noexcept {
    return slot.size == probe.size && slot.words.a == probe.words.a && slot.words.b == probe.words.b;
  }
  static bool settled(std::string_view text) noexcept { return text.size() <= TextHash::ShortText; }
};

// Numbers by the bits of their value, each slot holding half of its key's hash.
struct NumberKeys {
  using Key = std::uint64_t;
  struct Probe {
    std::uint64_t hash;
  };
  struct Slot {
    std::uint32_t check = 0;
    std::uint32_t id = NoId;
  };
  static Probe probe(std::uint64_t bits) noexcept { return Probe{numberHash(bits)}; }
  static Slot slot(Probe const& probe, std::uint32_t id) noexcept {
    return Slot{static_cast<std::uint32_t>(probe.hash >> 32), id};
  }
  static bool matches(Slot const& slot, Probe const& probe) noexcept {
    return slot.check == static_cast<std::uint32_t>(probe.hash >> 32);
  }
  static bool settled(std::uint64_t) noexcept { return false; }
};

using TextIds = DenseIds<TextKeys>;
using NumberIds = DenseIds<NumberKeys>;

}  // namespace VX
