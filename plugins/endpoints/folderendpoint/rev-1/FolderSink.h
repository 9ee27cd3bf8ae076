#pragma once
// The sink of the folder end point: a file sink on folder/name.suffix.
#include "base/Str.h"
#include "include/Export.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"

namespace VX {

class VX_EXPORT FolderSink : public FileSink {
public:
  FolderSink(Str const& folder, Str const& name, Str const& suffix);
  ~FolderSink() override;
};

}  // namespace VX
