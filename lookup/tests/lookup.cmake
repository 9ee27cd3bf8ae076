# The lookup-table factory.
vx_test(lookup_factory_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LookupFactoryTest.cpp LINKS Lookup vx)
vx_valgrind_test(lookup_factory_test)
