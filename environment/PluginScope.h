#pragma once
// The plug-in library whose load or unload is under way on this thread. A plug-in registers its vendors from its
// static set-up, inside the load, and takes them away from its static tear-down, inside the unload: what it
// registers is that library's own, and what it takes away while it unloads may only be its own. A library that
// registers what another already registered (a copy of a plug-in under another file name) is thereby refused,
// and its unload leaves the other's vendors standing.
#include <map>

#include "base/Str.h"
#include "include/Factory.h"

namespace VX::PluginScope {

// The innermost load or unload under way on this thread, or none.
struct Current {
  bool active = false;
  bool unloading = false;
  void const* owner = nullptr;  // who owns what is registered now (a load's scope, or the module unloading)
  Str path;                     // the file being loaded
};
Current current();

// A load or an unload under way; they nest (a plug-in's set-up may load further libraries).
class Scope {
public:
  Scope(Scope const&) = delete;
  Scope& operator=(Scope const&) = delete;

protected:
  explicit Scope(Current const& current);
  ~Scope();
  Current m_current;

private:
  friend Current current();
  Scope* m_previous;
};

// A load under way: registrations made meanwhile are owned by this scope until loaded() names the module they
// belong to; a scope left without it (the load failed) takes its registrations away again.
class Load : public Scope {
public:
  explicit Load(Str const& path);
  ~Load();
  // The module the load gave (a handle of the platform's module loader); its registrations pass to it.
  void loaded(void const* module);

private:
  bool m_done = false;
};

// An unload of the module under way.
class Unload : public Scope {
public:
  explicit Unload(void const* module);
};

// The stores of the plug-in kinds by type text (kept with PluginRegistry); null once they are being destroyed.
std::map<Str, VendorStore>* stores();

}  // namespace VX::PluginScope
