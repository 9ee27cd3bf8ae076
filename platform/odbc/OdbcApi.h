#pragma once
// The ODBC declarations of the driver manager's public headers. Every entry point this driver defines must be
// visible to the driver manager, which finds them by name, so the declarations are taken with default visibility.
#pragma GCC visibility push(default)
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#pragma GCC visibility pop
