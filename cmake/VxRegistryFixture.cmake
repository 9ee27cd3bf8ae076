# vx_registry_fixture(<test> COMMAND <vxreg arguments>... [COMMAND <vxreg arguments>...]...)
#
# Lays out the registry a test expects before its process starts (libraries read settings while they load).
# Call it after the test is defined (vx_test, and vx_valgrind_test if any). It adds CTest fixture set-up tests
# that run with the test's own ENVIRONMENT, hence in its own VX_REGISTRY_DIR:
#   <test>.registry.reset   vxreg reset: removes the hive files left by an earlier run
#   <test>.registry.1, .2   one per COMMAND, in the order given: vxreg <arguments>
# and makes <test> (and <test>_valgrind when it exists) require them. Each argument reaches vxreg exactly as
# written, empty ones and ";" included; the default value's name is "@". Example:
#   vx_registry_fixture(environment_settings_test
#     COMMAND set machine "Software\\Morvane Software\\Test" Present "machine value"
#     COMMAND create user "Software\\Morvane Software\\Empty")

function(vx_registry_fixture test)
  if(NOT TEST ${test})
    message(FATAL_ERROR "vx_registry_fixture: the test ${test} must be defined first")
  endif()
  if(ARGC LESS 2 OR NOT "${ARGV1}" STREQUAL "COMMAND")
    message(FATAL_ERROR "vx_registry_fixture(${test} COMMAND <vxreg arguments>...): COMMAND expected")
  endif()
  get_test_property(${test} ENVIRONMENT env)
  set(fixture "${test}.registry")

  add_test(NAME ${fixture}.reset COMMAND $<TARGET_FILE:vxreg> reset)
  set_tests_properties(${fixture}.reset PROPERTIES ENVIRONMENT "${env}" FIXTURES_SETUP ${fixture})
  set(previous ${fixture}.reset)

  # Arguments are taken one by one from ARGV<n> and bracket-quoted, so none is split or dropped on the way.
  set(step 0)
  set(words "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 2 ${ARGC})
    if(i LESS_EQUAL last)
      set(arg "${ARGV${i}}")
    endif()
    if(i EQUAL ARGC OR arg STREQUAL "COMMAND")
      if(words STREQUAL "")
        message(FATAL_ERROR "vx_registry_fixture(${test}): COMMAND without arguments")
      endif()
      math(EXPR step "${step} + 1")
      cmake_language(EVAL CODE "add_test(NAME [==[${fixture}.${step}]==] COMMAND $<TARGET_FILE:vxreg> ${words})")
      set_tests_properties(${fixture}.${step} PROPERTIES ENVIRONMENT "${env}" FIXTURES_SETUP ${fixture}
        DEPENDS ${previous})
      set(previous ${fixture}.${step})
      set(words "")
    else()
      string(APPEND words " [==[${arg}]==]")
    endif()
  endforeach()

  foreach(user ${test} ${test}_valgrind)
    if(TEST ${user})
      get_test_property(${user} FIXTURES_REQUIRED required)
      if(NOT required)
        set(required "")
      endif()
      list(APPEND required ${fixture})
      set_tests_properties(${user} PROPERTIES FIXTURES_REQUIRED "${required}")
    endif()
  endforeach()
  if(TARGET ${test})
    add_dependencies(${test} vxreg)
  endif()
endfunction()

# vx_plugin_folder_fixture(<test> <folder>)
#
# The registry fixture of a test that loads plug-ins: the machine's plug-in location (PluginDirectory under the
# maker's Plugins key) names <folder>, whose "Protocols" folder the loader reads.
function(vx_plugin_folder_fixture test folder)
  vx_registry_fixture(${test} COMMAND set machine "Software\\Morvane Software\\Plugins" PluginDirectory "${folder}")
endfunction()
