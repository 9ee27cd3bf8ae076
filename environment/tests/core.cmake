# Factories, logs, timer, text conversion and folders of the environment library.
vx_plugin(env_gadget_plugin TAG testdll OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GadgetPlugin.cpp LINKS Environment vx)
vx_test(environment_factory_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FactoryTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LibraryFactoryTest.cpp LINKS Environment vx DEPENDS env_gadget_plugin
  ENV "GADGET_PLUGIN=${CMAKE_CURRENT_BINARY_DIR}/env_gadget_plugin.${VX_PLUGIN_SUFFIX}")
vx_valgrind_test(environment_factory_test)
vx_test(environment_logs_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LogsTest.cpp LINKS Environment vx)
vx_valgrind_test(environment_logs_test)
vx_test(environment_core_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DirectoryTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TextTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/TimerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileReadsTest.cpp LINKS Environment vx)
