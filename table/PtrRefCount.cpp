#include <cstdlib>
#include <cstring>

#include "table/Ptr.h"

namespace VX {

void PtrRefCount::release(PtrRefCount* block, void* object) {
  if (!block->location() || std::strcmp(block->location(), moduleTag) != 0)
    throw std::runtime_error("Deletion across dll boundary");
  if (!block->canDelete()) throw std::runtime_error("Reference Count non zero");
  // Frees memory only: the object's type is unknown here, so no destructor can run.
  ::operator delete(object);
  delete block;
}

}  // namespace VX
