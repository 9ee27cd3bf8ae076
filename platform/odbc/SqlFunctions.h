#pragma once
// The functions of the dialect that the database lacks: concat (nulls as empty text, numbers in their exact
// shortest text) and vx_text, the conversion behind cast(x as nvarchar(n)).
#include <sqlite3.h>

namespace VX::Odbc {

void registerFunctions(sqlite3* db);

}
