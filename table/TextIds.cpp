#include "table/TextIds.h"

namespace VX {

namespace {
// The slots for that many texts: a few texts get four slots each, so that most probes end at their first
// slot; many get two, so that the slots stay a small part of what the texts themselves take.
std::size_t slotsFor(std::size_t texts) noexcept { return texts <= 64 ? 4 * texts : 2 * texts; }
}  // namespace

void TextIds::reserve(std::size_t count) {
  texts.reserve(count);
  if (slotsFor(count) > slots.size()) rehash(count);
}

std::uint32_t TextIds::add(std::string_view text) {
  std::uint32_t const known = find(text);
  if (known != Missing) return known;
  if (slotsFor(texts.size() + 1) > slots.size()) rehash(2 * (texts.size() + 1));
  auto const id = static_cast<std::uint32_t>(texts.size());
  texts.push_back(text);
  place(id);
  return id;
}

void TextIds::rehash(std::size_t count) {
  std::size_t size = 16;
  while (size < slotsFor(count)) size *= 2;
  slots.assign(size, Slot());
  mask = size - 1;
  for (std::size_t id = 0; id < texts.size(); ++id) place(static_cast<std::uint32_t>(id));
}

void TextIds::place(std::uint32_t id) noexcept {
  Probe const probe(texts[id]);
  std::size_t s = probe.hash & mask;
  while (slots[s].id != Missing) s = (s + 1) & mask;
  slots[s] = Slot{probe.words, probe.size, id};
}

}  // namespace VX
