#pragma once
// A data source of its own for a test: a temporary folder that holds its databases, an odbc.ini that names it
// with the built driver, and ODBCSYSINI and ODBCINI pointing the driver manager at them.
//
//   VX::OdbcTestSource source;              // before the process's first ODBC call
//   source.createDatabase("Arena");         // create database [Arena]: the arena script's tables and procedures
//   source.run("create table [Arena]..[Cities] ([City] nvarchar(50), [Year] int)");
//   ... connect to source.dataSource() (SQLConnectW with no user name or password) ...
#include <string>

namespace VX {

class OdbcTestSource {
public:
  // Writes the odbc.ini under $VX_TEST_SANDBOX (else the system's temporary folder) and points ODBCSYSINI and
  // ODBCINI at it and at the built driver. Make it before the first ODBC call that should find the data source;
  // the environment names the latest source made, so keep one alive at a time.
  explicit OdbcTestSource(std::string dataSource = "VxTest");
  ~OdbcTestSource();
  OdbcTestSource(OdbcTestSource const&) = delete;
  OdbcTestSource& operator=(OdbcTestSource const&) = delete;

  // The data-source name to connect to.
  std::string const& dataSource() const { return dataSource_; }
  // The folder of the databases: one file <name>.sqlite per database.
  std::string const& folder() const { return databases_; }

  // Runs one statement through the driver on a connection of its own; throws std::runtime_error with the
  // driver's messages when it fails.
  void run(std::string const& statement) const;
  void createDatabase(std::string const& name) const;

  // The driver's name in the odbcinst.ini that the build writes.
  static std::string driverName();

private:
  std::string dataSource_;
  std::string root_;
  std::string databases_;
};

}  // namespace VX
