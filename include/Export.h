#pragma once
// Everything that crosses a library boundary carries this; the rest stays hidden.
#define VX_EXPORT __attribute__((visibility("default")))
// The same as a standard attribute, for a class head that carries another one ([[nodiscard]]).
#define VX_EXPORT_ATTRIBUTE [[gnu::visibility("default")]]
