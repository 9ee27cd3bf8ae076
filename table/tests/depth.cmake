# Tables nested far deeper than any walk may recurse: released, checked and refused without exhausting the stack.
vx_test(table_depth_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TableDepthTest.cpp LINKS vx)
