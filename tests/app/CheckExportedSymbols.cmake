cmake_minimum_required(VERSION 3.25)
# Fails when the library defines a dynamic symbol that the version script does not list, or when
# a name the runtime must export is missing. Run with -DLIBRARY=<.so> -DMAP=<version script>.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE _nm RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

file(READ ${MAP} _map)
string(REGEX MATCH "global:([^}]*)local:" _global "${_map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*;" _entries "${CMAKE_MATCH_1}")
set(_allowed "")
foreach(_e IN LISTS _entries)
  string(REPLACE ";" "" _e "${_e}")
  list(APPEND _allowed "${_e}")
endforeach()

string(REPLACE "\n" ";" _lines "${_nm}")
set(_defined "")
set(_leaks "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +([^ ]+)$")
    set(_name "${CMAKE_MATCH_1}")
    # Version nodes are listed as absolute symbols by some linkers.
    if(_line MATCHES " A ")
      continue()
    endif()
    list(APPEND _defined "${_name}")
    if(NOT _name IN_LIST _allowed)
      list(APPEND _leaks "${_name}")
    endif()
  endif()
endforeach()

if(_leaks)
  message(FATAL_ERROR "symbols outside the version script: ${_leaks}")
endif()

set(_required RunTimer1 RunTimer2 ConvertValue ConvertValue2 SetValueS1 StopTimer SortData DisposeEngine
  PhysicsRayCast NorvikGetLastError NorvikClearLastError NorvikGetVersion NorvikPluginLoad NorvikPluginUnload)
foreach(_name IN LISTS _required)
  if(NOT _name IN_LIST _defined)
    message(FATAL_ERROR "missing export ${_name}")
  endif()
endforeach()
list(LENGTH _defined _count)
message(STATUS "${_count} exports, all listed in the version script")
