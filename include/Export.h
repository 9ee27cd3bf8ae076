#pragma once
// Everything that crosses a library boundary carries this; the rest stays hidden.
#define VX_EXPORT __attribute__((visibility("default")))
