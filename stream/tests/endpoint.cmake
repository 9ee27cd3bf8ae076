# The plug-in folder of these tests is an empty folder of their own.
set(stream_empty_plugins "${CMAKE_CURRENT_BINARY_DIR}/empty-plugins/")
file(MAKE_DIRECTORY "${stream_empty_plugins}Protocols")
vx_test(stream_endpoint_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EndPointTest.cpp LINKS Stream Environment)
vx_valgrind_test(stream_endpoint_test)
vx_plugin_folder_fixture(stream_endpoint_test "${stream_empty_plugins}")
vx_test(stream_genre_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EndPointGenreTest.cpp LINKS Stream Environment)
vx_valgrind_test(stream_genre_test)
