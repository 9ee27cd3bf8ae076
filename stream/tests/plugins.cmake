# The stream through the loader: a test end point and test protocols built into a plug-in folder of the test's
# own, beside a file that looks like a protocol plug-in and is none.
set(stream_probe_plugins "${CMAKE_CURRENT_BINARY_DIR}/stream_plugin_test.sandbox/plugins/")
set(stream_probe_folder "${stream_probe_plugins}Protocols")
file(MAKE_DIRECTORY "${stream_probe_folder}")
file(WRITE "${stream_probe_folder}/BrokenProtocol.1.${VX_PLUGIN_SUFFIX}" "not a library\n")
file(CHMOD "${stream_probe_folder}/BrokenProtocol.1.${VX_PLUGIN_SUFFIX}" PERMISSIONS OWNER_READ OWNER_WRITE
  GROUP_READ WORLD_READ)
# A protocol plug-in file that the loader refuses for its modes: its group may write it.
file(WRITE "${stream_probe_folder}/GuardedProtocol.1.${VX_PLUGIN_SUFFIX}" "not to be trusted\n")
file(CHMOD "${stream_probe_folder}/GuardedProtocol.1.${VX_PLUGIN_SUFFIX}" PERMISSIONS OWNER_READ OWNER_WRITE
  GROUP_READ GROUP_WRITE WORLD_READ)
vx_plugin(ProbeEndPoint.1 TAG endpointdll OUTPUT_DIRECTORY "${stream_probe_folder}"
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/probe/ProbeEndPoint.cpp LINKS Stream Environment vx Base)
vx_plugin(ProbeProtocol.1 TAG protocoldll OUTPUT_DIRECTORY "${stream_probe_folder}"
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/probe/ProbeProtocol.cpp LINKS Stream Environment vx Base)
target_compile_definitions(ProbeProtocol.1 PRIVATE PROBE_PROTOCOL_NAME="Probe" PROBE_PROTOCOL_ENDPOINTS="Folder Probe")
vx_plugin(OtherProtocol.1 TAG protocoldll OUTPUT_DIRECTORY "${stream_probe_folder}"
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/probe/ProbeProtocol.cpp LINKS Stream Environment vx Base)
target_compile_definitions(OtherProtocol.1 PRIVATE PROBE_PROTOCOL_NAME="Other" PROBE_PROTOCOL_ENDPOINTS="Elsewhere")

vx_test(stream_plugin_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StreamPluginTest.cpp LINKS Stream Environment
  DEPENDS ProbeEndPoint.1 ProbeProtocol.1 OtherProtocol.1 ENV "VX_PROBE_PLUGINS=${stream_probe_folder}")
vx_valgrind_test(stream_plugin_test)
vx_plugin_folder_fixture(stream_plugin_test "${stream_probe_plugins}")
