# Tables nested far deeper than any walk may recurse: released, checked and refused without exhausting the stack.
vx_test(table_depth_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TableDepthTest.cpp LINKS vx)
# Padded results of tables that hold little and span much, under a limit on the address space.
vx_test(table_padding_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TablePaddingTest.cpp LINKS vx)
