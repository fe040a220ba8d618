# Strict warnings for our own sources only. The framework's module code is compiled inside the same
# targets, so the flags go on our files rather than on the targets.
set(MOXDUOVEX_STRICT_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-compare -Wsign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder -Wcast-align -Wunused -Wuninitialized
    -Wunreachable-code -Wstrict-aliasing -Wredundant-decls -Wzero-as-null-pointer-constant
    -Wno-missing-field-initializers)

function(moxduovex_strict_warnings)
    set(options ${MOXDUOVEX_STRICT_WARNINGS})
    if(MOXDUOVEX_WERROR)
        list(APPEND options -Werror)
    endif()
    foreach(file IN LISTS ARGN)
        if(file MATCHES "\\.(cpp|cc|cxx)$")
            set_property(SOURCE "${file}" APPEND PROPERTY COMPILE_OPTIONS ${options})
        endif()
    endforeach()
endfunction()
