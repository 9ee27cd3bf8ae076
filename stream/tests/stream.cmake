vx_test(stream_stream_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StreamTest.cpp LINKS Stream Environment)
vx_valgrind_test(stream_stream_test)
vx_plugin_folder_fixture(stream_stream_test "${stream_empty_plugins}")
