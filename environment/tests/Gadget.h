#pragma once
// A plug-in kind declared by the tests, as Stream declares EndPoint and Protocol above the environment.
#include "include/Factory.h"
#include "table/LibraryBase.h"

namespace VX {

class Gadget : public LibraryBase {
public:
  Gadget() : LibraryBase(1) {}
  virtual Str what() const { return "gadget"; }
};

template <>
struct FactoryKind<Gadget> {
  static constexpr char const* typeText = "class VX::Gadget";
};

}  // namespace VX
