# Corrects the LV2 description the framework's helper writes into the bundle (dsp.ttl), for what
# hosts and LV2 linters read from it:
#   - ranges, defaults and scale point values as decimals ("24.0"): a bare "24" is an integer in
#     Turtle, and parameters are floats;
#   - scale points of choices in the parameter's own units (0, 1, 2, ...), not normalised to 0-1,
#     so a host that offers the labels sets the value it shows;
#   - the plug-in's classes (an equaliser and a dynamics processor) and its licence;
#   - the parameters no longer listed as patch properties: hosts use the control ports;
#   - and in manifest.ttl, no preset for the processor's single program: applying it changes
#     nothing, and hosts would list it beside the real presets.
# Usage: cmake -DBUNDLE=<bundle folder> -DLICENSE_URI=<uri> -P CorrectLv2Description.cmake
cmake_minimum_required(VERSION 3.22)

set(ttl "${BUNDLE}/dsp.ttl")
if(NOT EXISTS "${ttl}")
    message(FATAL_ERROR "no ${ttl} to correct")
endif()
file(READ "${ttl}" text)

# The parameter blocks end with " .\n\n"; correct the scale points block by block, where the
# parameter's range is known.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE " .\n\n" " .\n\n;" text "${text}")
set(corrected "")
foreach(block IN LISTS text)
    if(block MATCHES "a lv2:Parameter" AND block MATCHES "lv2:scalePoint" AND block MATCHES "lv2:minimum (-?[0-9.]+)")
        set(minimum "${CMAKE_MATCH_1}")
        string(REGEX MATCH "lv2:maximum (-?[0-9.]+)" unused "${block}")
        set(maximum "${CMAKE_MATCH_1}")
        string(REGEX MATCHALL "rdf:value [-0-9.e]+" values "${block}")
        list(LENGTH values count)
        math(EXPR last "${count} - 1")
        # Every choice here steps by 1 from its minimum; anything else needs a real conversion.
        if(NOT minimum MATCHES "^-?[0-9]+(\\.0*)?$" OR NOT maximum MATCHES "^-?[0-9]+(\\.0*)?$")
            message(FATAL_ERROR "scale points of a non-integer range: ${block}")
        endif()
        string(REGEX REPLACE "\\..*" "" minimum "${minimum}")
        string(REGEX REPLACE "\\..*" "" maximum "${maximum}")
        math(EXPR span "${maximum} - ${minimum}")
        if(NOT span EQUAL last)
            message(FATAL_ERROR "${count} scale points for the range ${minimum} to ${maximum}: ${block}")
        endif()
        # Rewrite the values in order: the n-th scale point is minimum + n.
        set(rest "${block}")
        set(block "")
        set(index 0)
        while(rest MATCHES "^(.*)rdf:value [-0-9.e]+(.*)$")
            # CMake's greedy match finds the last value first.
            math(EXPR value "${minimum} + ${last} - ${index}")
            set(rest "${CMAKE_MATCH_1}")
            set(block "rdf:value ${value}${CMAKE_MATCH_2}${block}")
            math(EXPR index "${index} + 1")
        endwhile()
        set(block "${rest}${block}")
    endif()
    string(APPEND corrected "${block}")
endforeach()
set(text "${corrected}")

# Whole numbers as decimals wherever a value, a bound or a default is written.
string(REGEX REPLACE "(lv2:default|lv2:minimum|lv2:maximum|rdf:value) (-?[0-9]+)([ \t\n<])" "\\1 \\2.0\\3"
       text "${text}")

# The parameters reach hosts as control ports (added by the plug-in's own layer when the framework
# writes this file). Listed as patch properties as well, they would show twice in hosts that read
# both, and Ardour shows properties without the plug-in's values; the parameter resources stay
# described for the framework's parameter messages, which the plug-in still accepts.
string(REGEX REPLACE "\tpatch:(writable|readable)[^<]*(\n\t\tplug:[A-Za-z0-9_]+( ,)?)+ <semicolon>\n" "" text "${text}")
if(text MATCHES "patch:writable|patch:readable")
    message(FATAL_ERROR "the parameters are still listed as patch properties in ${ttl}")
endif()

if(NOT text MATCHES "doap:license")
    string(REGEX REPLACE "(\tdoap:description \"[^\"]*\" <semicolon>\n)" "\\1\tdoap:license <${LICENSE_URI}> <semicolon>\n"
           text "${text}")
endif()
string(REPLACE "\ta lv2:Plugin <semicolon>\n\tdoap:name" "\ta lv2:Plugin, lv2:EQPlugin, lv2:DynamicsPlugin <semicolon>\n\tdoap:name"
       text "${text}")

string(REPLACE "<semicolon>" ";" text "${text}")
file(WRITE "${ttl}" "${text}")

set(manifest "${BUNDLE}/manifest.ttl")
file(READ "${manifest}" text)
while(TRUE)
    string(REGEX MATCH "\n<[^>\n]*:preset[0-9]+>\n" start "${text}")
    if(NOT start)
        break()
    endif()
    string(FIND "${text}" "${start}" begin)
    string(SUBSTRING "${text}" ${begin} -1 rest)
    string(FIND "${rest}" "] .\n" length)
    if(length EQUAL -1)
        message(FATAL_ERROR "an unfinished program preset in ${manifest}")
    endif()
    math(EXPR end "${begin} + ${length} + 4")
    string(SUBSTRING "${text}" 0 ${begin} before)
    string(SUBSTRING "${text}" ${end} -1 after)
    set(text "${before}\n${after}")
endwhile()
file(WRITE "${manifest}" "${text}")
