vx_test(stream_stream_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StreamTest.cpp LINKS Stream Environment)
vx_valgrind_test(stream_stream_test)
vx_registry_fixture(stream_stream_test
  COMMAND set machine "Software\\Morvane Software\\Plugins" PluginDirectory "${stream_empty_plugins}")
