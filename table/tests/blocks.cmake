# The memory of cells, seen from a program that loads vx only through a module and unloads it again.
vx_plugin(small_blocks_module TAG testblocks OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SmallBlocksModule.cpp LINKS vx)
vx_test(table_blocks_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SmallBlocksTest.cpp DEPENDS small_blocks_module
  ENV "SMALL_BLOCKS_MODULE=${CMAKE_CURRENT_BINARY_DIR}/small_blocks_module.so")
