# Plug-in loading, the inventory and version records, registry settings, locations and listings.

# The test plug-ins live in <loader_root>Protocols, the folder the loader test's registry names.
set(loader_root "${CMAKE_CURRENT_BINARY_DIR}/loader_plugins/")
set(loader_dir "${loader_root}Protocols")
set(loader_plugins "")
function(env_loader_plugin file name revision)
  vx_plugin(${file} TAG testdll OUTPUT_DIRECTORY ${loader_dir}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoaderPlugin.cpp LINKS Environment vx ${ARGN})
  target_compile_definitions(${file} PRIVATE PLUGIN_NAME="${name}" PLUGIN_REVISION=${revision})
  set(loader_plugins ${loader_plugins} ${file} PARENT_SCOPE)
endfunction()
env_loader_plugin(WheelGadget.1 Wheel 1 VERSION 3.1.42 DESCRIPTION "Wheel \"test\" plug-in")
env_loader_plugin(WrongNameGadget.1 Cog 1)      # registers under another name
env_loader_plugin(BareGadget.1 Bare 1 NO_VERSION)  # carries no version record
env_loader_plugin(ZeroGadget.0 Zero 0)          # revision 0: key without revision, file with it
env_loader_plugin(PlainGadget Plain -1)         # no revision at all

# The inventory test starts from a fresh inventory, so it is a process of its own.
foreach(test loader inventory)
  if(test STREQUAL "loader")
    set(source LoaderTest.cpp)
  else()
    set(source InventoryTest.cpp)
  endif()
  vx_test(environment_${test}_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    LINKS Environment vx Lookup DEPENDS ${loader_plugins} ENV "LOADER_PLUGIN_DIR=${loader_dir}")
  target_compile_definitions(environment_${test}_test PRIVATE
    EXPECTED_RELEASE=${VX_VERSION_RELEASE} EXPECTED_BUILD=${VX_VERSION_BUILD})
  vx_valgrind_test(environment_${test}_test)
  vx_plugin_folder_fixture(environment_${test}_test "${loader_root}")
endforeach()

# Registry settings, locations, links and listings.
vx_test(environment_settings_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StateVariablesTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/LocationsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ListingTest.cpp
  LINKS Environment vx)
vx_valgrind_test(environment_settings_test)
# Both runs share one sandbox, and the tests swap the machine hive for a folder: never at the same time.
foreach(test environment_settings_test environment_settings_test_valgrind)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK environment_settings_sandbox)
  endif()
endforeach()
vx_registry_fixture(environment_settings_test
  COMMAND set machine "Software\\Morvane Software\\Test" Present "machine value"
  COMMAND create machine "Software\\Morvane Software\\Both"
  COMMAND set user "Software\\Morvane Software\\Both" Missing "user value"
  COMMAND set user "Software\\Morvane Software\\UserOnly" Name "user value"
  COMMAND create machine "Software\\Morvane Software\\Writable"
  COMMAND create user "Software\\Morvane Software\\Writable"
  COMMAND create user "Software\\Morvane Software\\UserWritable")

# The plug-in location is fixed when the environment library loads, so each form of the setting gets a process
# of its own: the settings test again, with only its plug-in location test, in a sandbox of its own.
function(env_plugin_location_case case expected)
  vx_add_test(environment_plugin_location_${case}_test
    COMMAND environment_settings_test --gtest_filter=PluginLocation.*
    ENV "EXPECTED_PLUGIN_LOCATION=${expected}")
endfunction()
env_plugin_location_case(slash "/opt/vx/Protocols")
vx_plugin_folder_fixture(environment_plugin_location_slash_test "/opt/vx/")
env_plugin_location_case(no_slash "/opt/vxProtocols")
vx_plugin_folder_fixture(environment_plugin_location_no_slash_test "/opt/vx")
env_plugin_location_case(user_only "/home/u/vx/Protocols")
vx_registry_fixture(environment_plugin_location_user_only_test
  COMMAND set user "Software\\Morvane Software\\Plugins" PluginDirectory "/home/u/vx/")
env_plugin_location_case(no_key "${CMAKE_BINARY_DIR}/plugins/Protocols")
env_plugin_location_case(empty_value "${CMAKE_BINARY_DIR}/plugins/Protocols")
vx_plugin_folder_fixture(environment_plugin_location_empty_value_test "")
