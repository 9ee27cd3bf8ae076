#pragma once
// A library the environment knows of: a core library of the system or a plug-in it loads on demand, with the
// version information kept in the library file.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class VX_EXPORT Library {
public:
  Library();
  Library& operator=(Library const& other);
  virtual ~Library();

  // Loading does nothing in the base.
  virtual Status load(Str const& directory, int revision);
  virtual Status unload();
  // Forgets the module without unloading it, which then stays in the process until it ends. Nothing in the base.
  virtual void abandon();
  virtual Str compilationDate();
  // The base answers -1, -1, -1, "none", "Unknown", "Undefined", "No where" and "Whoever".
  virtual Status getVersionInfo(int& release, int& revision, int& build, Str& interfaces, Str& copyright,
                                Str& description, Str& location, Str& company);

  Str type() const { return m_type; }
  void type(Str const& type) { m_type = type; }
  Str name() const { return m_name; }
  void name(Str const& name) { m_name = name; }
  Str suffix() const { return m_suffix; }
  void suffix(Str const& suffix) { m_suffix = suffix; }
  Str module() const { return m_module; }
  void module(Str const& module) { m_module = module; }
  int revision() const { return m_revision; }
  void revision(int revision) { m_revision = revision; }
  bool isLoaded() const { return m_loaded; }
  void loaded(bool loaded) { m_loaded = loaded; }
  void compilationDate(Str const& date) { m_compilationDate = date; }

  // module = directory (with a separator when it has none at its end) + name + ["." + revision] + "." + suffix;
  // revision -1 writes no revision.
  Status location(Str const& directory, int revision);

protected:
  Library(Library const& other);
  virtual Ptr<Library> clone();

private:
  Str m_type;
  Str m_name;
  Str m_suffix;
  Str m_module;
  int m_revision = 1;
  bool m_loaded = false;
  Str m_compilationDate;
};

// A library loaded with the platform's module loader. Destroying it unloads it.
class VX_EXPORT WinLibrary : public Library {
public:
  WinLibrary();
  // A copy describes the same file but holds no module: a module is freed once for each load.
  WinLibrary(WinLibrary const& other);
  WinLibrary& operator=(WinLibrary const& other);
  ~WinLibrary() override;

  Status load(Str const& directory, int revision) override;
  Status unload() override;
  void abandon() override;
  Status getVersionInfo(int& release, int& revision, int& build, Str& interfaces, Str& copyright, Str& description,
                        Str& location, Str& company) override;
  Ptr<Library> clone() override;

protected:
  // One text of the version record; a missing entry gives the default and an error status.
  Status readStringFileInfo(char* block, Str const& entry, Str const& defaultValue, Str& value);

private:
  void* m_handle = nullptr;     // null: no module
  std::size_t m_blockSize = 0;  // length of the block readStringFileInfo reads
};

// Named references to libraries; kept for callers of the interface, used by nothing in the system.
class VX_EXPORT LibraryReference {
public:
  LibraryReference(Str const& name, int);
  virtual ~LibraryReference();
  Str name;
};

class VX_EXPORT WinLibraryReference : public LibraryReference {
public:
  WinLibraryReference(Str const& name, int revision);
  // Copies hold no module, so none is freed twice.
  WinLibraryReference(WinLibraryReference const& other);
  WinLibraryReference& operator=(WinLibraryReference const& other);
  ~WinLibraryReference() override;

private:
  void* m_handle = nullptr;
};

}  // namespace VX
