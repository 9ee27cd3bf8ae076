#pragma once
// The arena script (arena/ArenaScript.sql, built into the driver): the tables and stored procedures that
// "create database" puts into every new database.
#include "platform/odbc/Database.h"

namespace VX::Odbc {

// Runs the script in a new, empty database, in one transaction. Throws SqlError.
void runArenaScript(Database& db);

}  // namespace VX::Odbc
