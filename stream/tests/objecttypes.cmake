vx_test(stream_objecttypes_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ObjectTypesTest.cpp LINKS Stream Lookup)
