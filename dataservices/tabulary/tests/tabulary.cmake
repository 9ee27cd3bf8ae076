# The named stores and the orientation words; a loaded module shares the stores with the program.
vx_plugin(tabulary_store_peer TAG peerdll OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StorePeer.cpp LINKS Tabulary vx Base)
vx_test(tabulary_store_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StoreTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/OrientationTest.cpp
  LINKS Tabulary vx Base DEPENDS tabulary_store_peer
  ENV "STORE_PEER=${CMAKE_CURRENT_BINARY_DIR}/tabulary_store_peer.${VX_PLUGIN_SUFFIX}")
vx_valgrind_test(tabulary_store_test)
