#pragma once
// The factories of the plug-in kinds (EndPoint, Protocol, SchemaType, Validation) and the plug-ins' static
// registration objects.
//
// Each kind has one registry per process, kept by the environment library under the kind's type text. The kinds
// themselves are declared by libraries above the environment, so LibraryFactory<T> is a typed view over that
// shared store: every module that includes this header sees the same vendors. A miss asks the environment's
// loader for the plug-in library; a registration stamps the plug-in's build date on its inventory entry.
#include <exception>
#include <new>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/LibraryBase.h"
#include "table/Ptr.h"

namespace VX {

// The environment's side of the plug-in kinds: the one store of each kind and the loader behind a miss.
class VX_EXPORT PluginRegistry {
public:
  // The vendors of the kind named by its type text, made on first use; null once the environment's
  // registries are being destroyed.
  static VendorStore* vendors(Str const& typeText);
  // Loads the plug-in library for name and revision of the kind and answers the vendor it registered while it
  // loaded; every failure is thrown as Except.
  static Ptr<IVendor> load(Str const& typeText, Str const& name, int revision);
  // Whether a plug-in may register under the key. While a library loads, a key that already holds a vendor keeps
  // it: the registration is refused, "Library <file> registers <kind> <key>, which another library registered
  // first: refused", which also goes to log "VX" at level 2. Outside a load (the process's own code) OK. Never
  // throws.
  static Status admit(Str const& typeText, Str const& key) noexcept;
  // Records a plug-in's registration under name and revision: the library being loaded becomes the key's owner,
  // and its build date goes on the inventory entry of name + the kind's short name and revision.
  static void registered(Str const& typeText, Str const& name, int revision, Str const& buildDate);
  // Whether a plug-in may take the key's vendor away: while a library unloads, only a vendor that library's load
  // put there; outside an unload, any. Never throws.
  static bool releases(Str const& typeText, Str const& key) noexcept;
  // The plug-in files of the kind in its location that match the pattern, then one File/Version pair per
  // registered vendor of the kind.
  static Status enumerate(Str const& typeText, Str const& kind, Str const& filePattern, Ptr<Table>& result);
  // Reports a plug-in that failed to register while its library loaded: "<name>: registration failed" to log
  // "VX" at level 2. Never throws.
  static void registrationFailed(Str const& name) noexcept;
};

// Base of the static registration objects of plug-ins; each plug-in adds registerVendor().
class VX_EXPORT Registration {
public:
  Registration();
  virtual ~Registration();
  // The kind ("EndPoint", "Protocol"); empty in the base.
  virtual Str type();
  // The registration name; empty in the base.
  virtual Str name();
  Registration& operator=(Registration const&);

private:
  Registration(Registration const&);
};

template <class T>
class LibraryFactory : public Factory<T> {
  using Base = Factory<T>;

public:
  LibraryFactory() = default;

  // Stamps the object with its vendor's revision.
  Ptr<T> initialiseInstance(Ptr<T> object, int revision) override {
    if (!object.isNull()) static_cast<LibraryBase&>(*object).version(static_cast<double>(revision));
    return object;
  }
  // A miss loads the plug-in that should provide the vendor.
  Ptr<Vendor<T>> notFound(Str const& name, int revision) override {
    Ptr<Vendor<T>> vendor = PluginRegistry::load(Base::typeText(), name, revision).template dynamicCast<Vendor<T>>();
    if (!vendor.isNull()) vendor->revision(revision);
    return vendor;
  }

  // A new object; a miss loads the plug-in, and every failure arrives as a thrown Except.
  static Ptr<T> create(Str const& name, int revision) { return instance().internalCreateObject(name, revision); }
  // The registration call of plug-ins, made while their library loads. A library being loaded never replaces a
  // vendor already under the key: its registration is refused (PluginRegistry::admit) and the first serves on.
  static Status registerVendor(Str const& name, int revision, Str const& buildDate, Ptr<Vendor<T>> vendor) {
    return instance().internalRegister(name, revision, buildDate, vendor);
  }
  // Made by a plug-in's registration object while its library unloads: a vendor that another library, or the
  // process's own code, put under the key stays. OK either way.
  static Status unregisterVendor(Str const& name, int revision) {
    if (!PluginRegistry::releases(Base::typeText(), Base::keyFromName(name, revision))) return Status();
    return instance().internalDeRegister(name, revision);
  }
  static Status list(std::vector<Str>& keys) { return instance().internalList(keys); }
  // Removes the key without revision, or every vendor for an empty name; libraries stay loaded.
  static void clear(Str const& name) { instance().internalClear(name, -1); }
  // Lists plug-in files and registered vendors; creates nothing.
  static Status enumerate(Str const& kind, Str const& filePattern, Ptr<Table>& result) {
    return PluginRegistry::enumerate(Base::typeText(), kind, filePattern, result);
  }

  // The process's registry of the kind, seen from this module. The view holds nothing of its own and is never
  // destroyed, so a registration object may still unregister while its library's statics are torn down.
  static LibraryFactory& instance() {
    alignas(LibraryFactory) static unsigned char storage[sizeof(LibraryFactory)];
    static LibraryFactory* view = new (storage) LibraryFactory;
    view->attach(PluginRegistry::vendors(Base::typeText()));
    return *view;
  }

  using Base::internalRegister;

protected:
  Status internalRegister(Str const& name, int revision, Str const& buildDate, Ptr<Vendor<T>> vendor) {
    Status status = PluginRegistry::admit(Base::typeText(), Base::keyFromName(name, revision));
    if (!status.ok()) return status;
    status = Base::internalRegister(name, revision, vendor);
    if (status.ok() && Base::store()) PluginRegistry::registered(Base::typeText(), name, revision, buildDate);
    return status;
  }
};

// The static registration object of a plug-in: registers a vendor of Class under name and revision with the
// factory of Kind while the plug-in's library loads, and takes it away while it unloads. Each plug-in defines one
// at namespace scope:
//   PluginRegistration<Protocol, PlainTextProtocol> registration("PlainText", 2, "2020/11/18 19:32:30");
// name and buildStamp must outlive the library's statics (literals): they are read while those are made and torn
// down. Nothing escapes a library load: a failed registration goes to PluginRegistry::registrationFailed, keeps
// its status, and the loader then reports the plug-in as not registered.
template <class Kind, class Class>
class PluginRegistration : public Registration {
public:
  PluginRegistration(char const* name, int revision, char const* buildStamp)
      : m_name(name), m_revision(revision), m_buildStamp(buildStamp) {
    try {
      m_status = registerVendor();
    } catch (std::exception const& e) {
      m_status = Status::makeError(Str(e.what()));
    } catch (...) {
      m_status = Status::makeError(Str("Unknown exception"));
    }
    if (!m_status.ok()) PluginRegistry::registrationFailed(Str(m_name));
  }
  ~PluginRegistration() override {
    try {
      LibraryFactory<Kind>::unregisterVendor(Str(m_name), m_revision).ignore();  // the library goes regardless
    } catch (...) {
    }
  }
  PluginRegistration(PluginRegistration const&) = delete;
  PluginRegistration& operator=(PluginRegistration const&) = delete;

  // The kind's short name ("EndPoint", "Protocol").
  Str type() override { return shortKindName(Str(FactoryKind<Kind>::typeText)); }
  Str name() override { return Str(m_name); }
  int revision() const { return m_revision; }
  // How the registration made while the library loaded went.
  Status const& status() const { return m_status; }

private:
  Status registerVendor() {
    Ptr<Vendor<Kind>> vendor(makePtr<DerivedVendor<Kind, Class>>());
    return LibraryFactory<Kind>::registerVendor(Str(m_name), m_revision, Str(m_buildStamp), vendor);
  }

  char const* m_name;
  int m_revision;
  char const* m_buildStamp;
  Status m_status;
};

}  // namespace VX
