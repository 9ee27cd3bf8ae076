#pragma once
// The identity every plug-in class carries: the name its library registered it under, the revision its
// factory stamped on it, and the interface ids it implements.
#include <set>

#include "base/Str.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT LibraryBase {
public:
  explicit LibraryBase(int id);
  LibraryBase(LibraryBase const&) = default;
  LibraryBase& operator=(LibraryBase const&) = default;
  virtual ~LibraryBase();

  void name(Str const& name) { m_name = name; }
  Str name() const { return m_name; }
  void version(double version) { m_version = version; }
  double version() const { return m_version; }

  // Every id in ascending order, each in decimal followed by one blank ("1 2 "); empty for no ids.
  Str interfaces() const;
  bool checkInterface(int id) const { return m_interfaces.count(id) != 0; }

private:
  Str m_name;
  double m_version = 0;
  std::set<int> m_interfaces;
};

}  // namespace VX
