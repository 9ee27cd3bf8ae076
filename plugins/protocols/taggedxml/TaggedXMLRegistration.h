#pragma once
// The static registration object of the tagged-XML plug-in: registers its vendor with the protocol
// factory while the library loads and takes it away while the library unloads.
#include "Export.h"
#include "LibraryFactory.h"
#include "base/Status.h"
#include "base/Str.h"

namespace VX {

class VX_EXPORT TaggedXMLProtocolRegistration : public Registration {
public:
  TaggedXMLProtocolRegistration();
  ~TaggedXMLProtocolRegistration() override;
  TaggedXMLProtocolRegistration& operator=(TaggedXMLProtocolRegistration const&);

  Str type() override;
  Str name() override;
  virtual Status registerVendor();

  // The build stamp the factory records as the plug-in's compilation date.
  static constexpr char const* BuildStamp = "2020/11/18 19:32:42";
};

}  // namespace VX
