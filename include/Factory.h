#pragma once
// Name-and-revision keyed factories and the vendors that make their objects.
//
// A factory maps a registration key (the name alone for a revision below 1, else name + "/" + revision) to a
// vendor. The vendors are held through their common base IVendor in a VendorStore, so one store can be shared
// by code that knows the kind's type and a registry that does not: the plug-in kinds keep theirs in the
// environment library (see LibraryFactory.h), which never sees the kinds themselves.
//
// A registry singleton is defined once, out of line, in the library that owns it (VX_FACTORY_SINGLETON), with
// a plain namespace-scope flag that stays readable after the registry is destroyed.
#include <map>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Ptr.h"

namespace VX {

// The type text of a factory kind, "class " + the qualified name; it names the kind in messages, and its part
// after the last ':' names plug-in files and inventory entries. Each kind declares one.
template <class T>
struct FactoryKind;

class EndPoint;
class Protocol;
class SchemaType;
class Validation;
class Log;
class Library;
class Table;

template <>
struct FactoryKind<EndPoint> {
  static constexpr char const* typeText = "class VX::EndPoint";
};
template <>
struct FactoryKind<Protocol> {
  static constexpr char const* typeText = "class VX::Protocol";
};
template <>
struct FactoryKind<SchemaType> {
  static constexpr char const* typeText = "class VX::SchemaType";
};
template <>
struct FactoryKind<Validation> {
  static constexpr char const* typeText = "class VX::Validation";
};
template <>
struct FactoryKind<Log> {
  static constexpr char const* typeText = "class VX::Log";
};
template <>
struct FactoryKind<Library> {
  static constexpr char const* typeText = "class VX::Library";
};
template <>
struct FactoryKind<Table> {
  static constexpr char const* typeText = "class VX::Table";
};
template <>
struct FactoryKind<Ptr<Table>> {
  static constexpr char const* typeText = "class VX::Ptr<class VX::Table>";
};

// The text after the last ':' of a type text ("EndPoint" of "class VX::EndPoint").
inline Str shortKindName(Str const& typeText) {
  std::string const& text = typeText.str();
  std::size_t colon = text.rfind(':');
  return colon == std::string::npos ? typeText : Str(text.substr(colon + 1));
}

// The key a vendor is stored under: the name alone for a revision below 1, else name + "/" + revision.
inline Str registrationKey(Str const& name, int revision) {
  if (revision < 1) return name;
  return name + "/" + Str::asString(revision);
}

class IVendor {
public:
  virtual ~IVendor() = default;
};

template <class T>
class Vendor : public IVendor {
public:
  Vendor() = default;
  Vendor(Vendor const&) = default;
  Vendor& operator=(Vendor const&) = default;
  ~Vendor() override = default;

  // A new object, made (and later destroyed) by the module that compiled this vendor.
  virtual Ptr<T> create() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      return makePtr<T>();
    else
      return Ptr<T>();
  }
  // The shared object, made on first request; an empty result is not kept.
  virtual Ptr<T> instance() {
    if (m_instance.isNull()) m_instance = create();
    return m_instance;
  }
  virtual Ptr<Vendor<T>> clone() { VX_THROW("Unsupported operation : clone"); }

  Str const& name() const { return m_name; }
  void name(Str const& name) { m_name = name; }
  int revision() const { return m_revision; }
  void revision(int revision) { m_revision = revision; }

protected:
  Ptr<T> m_instance;
  Str m_name = "Not Provided";
  int m_revision = -1;
};

// Makes U objects for a factory of T. Instances live in the library that provides U (a plug-in), so the
// objects they make are that library's and are destroyed by its code.
template <class T, class U>
class DerivedVendor : public Vendor<T> {
public:
  Ptr<T> create() override { return Ptr<T>(makePtr<U>()); }
  // A copy that shares the cached object.
  Ptr<Vendor<T>> clone() override { return Ptr<Vendor<T>>(makePtr<DerivedVendor>(*this)); }
};

// The vendors of one factory by registration key, in key order, each with the plug-in module whose load put it
// there (null for a vendor the process's own code registered).
class VendorStore {
public:
  Ptr<IVendor> find(Str const& key) const {
    auto it = m_vendors.find(key);
    return it == m_vendors.end() ? Ptr<IVendor>() : it->second.vendor;
  }
  // Any other vendor already under the key goes first, and the new one has no owner; putting again the vendor the
  // key holds keeps its entry, its owner included.
  void put(Str const& key, Ptr<IVendor> const& vendor) {
    Entry previous;
    auto it = m_vendors.find(key);
    if (it != m_vendors.end()) {
      if (!vendor.isNull() && it->second.vendor.get() == vendor.get()) return;
      previous = std::move(it->second);  // released after the map no longer refers to it
      m_vendors.erase(it);
    }
    m_vendors.emplace(key, Entry{vendor, nullptr});
  }
  void erase(Str const& key) {
    auto it = m_vendors.find(key);
    if (it == m_vendors.end()) return;
    Entry previous = std::move(it->second);
    m_vendors.erase(it);
  }
  void clear() {
    std::map<Str, Entry> previous;
    previous.swap(m_vendors);  // a vendor's destruction may reach the store again
  }
  void keys(std::vector<Str>& out) const {
    for (auto const& entry : m_vendors) out.push_back(entry.first);
  }
  bool contains(Str const& key) const { return m_vendors.count(key) != 0; }
  std::size_t size() const { return m_vendors.size(); }
  // The module that put the key's vendor there; null when the process's own code did, or the key is absent.
  void const* owner(Str const& key) const {
    auto it = m_vendors.find(key);
    return it == m_vendors.end() ? nullptr : it->second.owner;
  }
  // The key's vendor passes to the owner.
  void own(Str const& key, void const* owner) {
    auto it = m_vendors.find(key);
    if (it != m_vendors.end()) it->second.owner = owner;
  }
  // Every key of one owner passes to another.
  void reown(void const* from, void const* to) {
    for (auto& entry : m_vendors)
      if (entry.second.owner == from) entry.second.owner = to;
  }
  // Removes every key of the owner.
  void eraseOwned(void const* owner) {
    std::vector<Entry> previous;
    for (auto it = m_vendors.begin(); it != m_vendors.end();) {
      if (it->second.owner == owner) {
        previous.push_back(std::move(it->second));
        it = m_vendors.erase(it);
      } else {
        ++it;
      }
    }
  }

private:
  struct Entry {
    Ptr<IVendor> vendor;
    void const* owner = nullptr;
  };
  std::map<Str, Entry> m_vendors;
};

template <class T>
class Factory {
public:
  Factory() : m_store(&m_own) {}
  // A copy is an empty, valid registry; assignment copies the vendors (shared) and the valid flag.
  Factory(Factory const&) : m_store(&m_own) {}
  Factory& operator=(Factory const& other) {
    if (this != &other && m_store && other.m_store) *m_store = *other.m_store;
    m_valid = other.m_valid;
    return *this;
  }
  virtual ~Factory() {
    invalid();
    if (m_store == &m_own) m_own.clear();
  }

  // Applied to every object internalCreateObject makes.
  virtual Ptr<T> initialiseInstance(Ptr<T> object, int revision) { return object; }
  virtual Status internalList(std::vector<Str>& keys) {
    if (m_store) m_store->keys(keys);
    return Status();
  }
  // Called on a miss; an answered vendor is registered under its own revision.
  virtual Ptr<Vendor<T>> notFound(Str const& name, int revision) {
    VX_THROW(Str("Entry not found for ") + name + ":revision " + Str::asString(revision) + " in Factory<" + typeText() +
             ">");
  }

  // The static facade over the kind's singleton; create answers empty once the singleton is gone.
  static Ptr<T> create(Str const& name, int revision) {
    Factory* factory = singleton();
    return factory ? factory->internalCreateObject(name, revision) : Ptr<T>();
  }
  static Status registerVendor(Str const& name, int revision, Ptr<Vendor<T>> vendor) {
    Factory* factory = singleton();
    return factory ? factory->internalRegister(name, revision, vendor) : Status();
  }
  static Status list(std::vector<Str>& keys) {
    Factory* factory = singleton();
    return factory ? factory->internalList(keys) : Status();
  }
  static void clear(Str const& name, int revision) {
    if (Factory* factory = singleton()) factory->internalClear(name, revision);
  }

  // A new object from the vendor of name and revision (not its shared one).
  Ptr<T> internalCreateObject(Str const& name, int revision) {
    if (name.empty()) VX_THROW(Str("Create invoked with empty name in Factory<") + typeText() + ">");
    Ptr<Vendor<T>> vendor = getVendor(name, revision);
    if (vendor.isNull()) return Ptr<T>();
    Ptr<T> object = vendor->create();
    return initialiseInstance(object, vendor->revision());
  }
  // The vendor's shared object: one object per key.
  Ptr<T> internalCreateClass(Str const& name, int revision) {
    Ptr<Vendor<T>> vendor = getVendor(name, revision);
    return vendor.isNull() ? Ptr<T>() : vendor->instance();
  }
  Status internalRegister(Str const& name, int revision, Ptr<Vendor<T>> vendor) {
    if (!vendor.isNull()) {
      vendor->name(name);
      vendor->revision(revision);
    }
    if (m_store) m_store->put(keyFromName(name, revision), Ptr<IVendor>(vendor));
    return Status();
  }
  // An empty name empties the registry.
  void internalClear(Str const& name, int revision) {
    if (!m_store) return;
    if (name.empty())
      m_store->clear();
    else
      m_store->erase(keyFromName(name, revision));
  }
  bool isValid() const { return m_valid && m_store; }

  static Str typeText() { return FactoryKind<T>::typeText; }
  static Str shortKind() { return shortKindName(typeText()); }

  static Str keyFromName(Str const& name, int revision) { return registrationKey(name, revision); }
  // Splits at the last "/"; a tail that is no number leaves revision as the caller set it.
  static void nameFromKey(Str const& key, Str& name, int& revision) {
    std::string const& text = key.str();
    std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
      name = key;
      revision = -1;
      return;
    }
    name = Str(text.substr(0, slash));
    readRevision(Str(text.substr(slash + 1)), revision);
  }

protected:
  // The kind's one registry, or null once its destruction has begun. Declared only: the library that owns the
  // kind defines it with VX_FACTORY_SINGLETON.
  static Factory* singleton();
  static Factory& instance() { return *singleton(); }

  // A view over a store owned elsewhere (the environment's store of a plug-in kind); null means gone.
  void attach(VendorStore* store) { m_store = store; }

  Status internalDeRegister(Str const& name, int revision) {
    if (m_store) m_store->erase(keyFromName(name, revision));
    return Status();
  }

  Ptr<Vendor<T>> getVendor(Str const& name, int revision) {
    if (!m_store) return Ptr<Vendor<T>>();
    Ptr<IVendor> found = m_store->find(keyFromName(name, revision));
    if (!found.isNull()) return found.template dynamicCast<Vendor<T>>();
    Ptr<Vendor<T>> vendor = notFound(name, revision);
    if (!vendor.isNull()) internalRegister(name, vendor->revision(), vendor).ignore();  // never fails
    return vendor;
  }

  void valid() { m_valid = true; }
  void invalid() { m_valid = false; }

  VendorStore* store() const { return m_store; }

private:
  // The tail read as a cell reads text; only a number sets the revision.
  static void readRevision(Str const& tail, int& revision) {
    Cell cell(tail);
    int value = 0;
    if (cell.isA() == NumericCell && cell.get(value).ok()) revision = value;
  }

  VendorStore m_own;
  VendorStore* m_store;
  bool m_valid = true;
};

// Keeps a registry made on first use and destroyed when its library unloads. The flag is cleared when the
// destruction begins, so the static facades of the registry do nothing from then on.
template <class R>
struct SingletonHolder {
  explicit SingletonHolder(bool& alive) : alive(alive) { alive = true; }
  ~SingletonHolder() { alive = false; }
  bool& alive;
  R object;
};

}  // namespace VX

// Declares, in the kind's header, that Factory<T>'s registry is defined by the library owning the kind.
#define VX_FACTORY_SINGLETON_DECLARE(T) \
  template <>                           \
  VX_EXPORT ::VX::Factory<T>* ::VX::Factory<T>::singleton();

// Defines Factory<T>'s registry as an object of Registry (Factory<T> or a class derived from it), at namespace
// scope in one source file of the owning library. Its flag is a plain namespace-scope bool: nothing destroys
// it, so it can be read while libraries unload.
#define VX_FACTORY_SINGLETON(T, Registry) \
  VX_FACTORY_SINGLETON_FLAG(T, Registry, VX_FACTORY_CAT(vxFactoryAlive, __LINE__))
#define VX_FACTORY_CAT(a, b) VX_FACTORY_CAT2(a, b)
#define VX_FACTORY_CAT2(a, b) a##b
#define VX_FACTORY_SINGLETON_FLAG(T, Registry, flag)          \
  namespace {                                                 \
  bool flag = false;                                          \
  }                                                           \
  template <>                                                 \
  VX_EXPORT ::VX::Factory<T>* ::VX::Factory<T>::singleton() { \
    static ::VX::SingletonHolder<Registry> holder(flag);      \
    return flag ? &holder.object : nullptr;                   \
  }
