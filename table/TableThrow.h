#pragma once
// Refusals of the table code: an Except whose report is an error with code -1, naming "tableimpl"
// (the table implementation) as its source file and the raising line.
#include "base/Report.h"
#include "base/Status.h"
#include "table/Except.h"

#define VX_TABLE_THROW(text) throw ::VX::Except(::VX::Report(::VX::Status::makeError((text)), "tableimpl", __LINE__))
