# A small module of its own makes objects that the test program releases.
vx_plugin(ptr_test_module TAG testdll OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PtrTestModule.cpp LINKS vx)
vx_test(table_ptr_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PtrTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ExceptTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SmallBlocksReuseTest.cpp LINKS vx DEPENDS ptr_test_module
  ENV "PTR_TEST_MODULE=${CMAKE_CURRENT_BINARY_DIR}/ptr_test_module.so")
vx_valgrind_test(table_ptr_test)
