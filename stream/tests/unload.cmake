# Loads the Stream library at run time; the program itself does not link it.
vx_test(stream_unload_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UnloadTest.cpp LINKS Lookup vx DEPENDS Stream
  ENV "STREAM_LIBRARY=$<TARGET_FILE:Stream>")
