# Context validation through the real loader: the test Validation plug-in in a plug-in folder of the test's own.
set(schemacatalog_plugins "${CMAKE_CURRENT_BINARY_DIR}/schemacatalog_context_test.sandbox/plugins/")
set(schemacatalog_plugin_folder "${schemacatalog_plugins}Protocols")
file(MAKE_DIRECTORY "${schemacatalog_plugin_folder}")
vx_plugin(TestValidation.1 TAG testdll OUTPUT_DIRECTORY "${schemacatalog_plugin_folder}"
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plugin/TestValidation.cpp LINKS SchemaCatalog Environment vx Base)

vx_test(schemacatalog_context_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ContextPluginTest.cpp
  LINKS SchemaCatalog Environment vx Base DEPENDS TestValidation.1)
vx_valgrind_test(schemacatalog_context_test)
vx_plugin_folder_fixture(schemacatalog_context_test "${schemacatalog_plugins}")
