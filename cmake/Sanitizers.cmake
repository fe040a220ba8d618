# MOXDUOVEX_SANITIZERS=address,undefined or =thread instruments everything built here, the
# framework included, so reports inside JUCE code are caught as well.
if(MOXDUOVEX_SANITIZERS)
    set(MOXDUOVEX_SANITIZER_FLAGS -fsanitize=${MOXDUOVEX_SANITIZERS} -fno-omit-frame-pointer -g)
    if(MOXDUOVEX_SANITIZERS MATCHES "undefined")
        list(APPEND MOXDUOVEX_SANITIZER_FLAGS -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${MOXDUOVEX_SANITIZER_FLAGS})
    add_link_options(-fsanitize=${MOXDUOVEX_SANITIZERS})
endif()

# Coverage instrumentation for libFuzzer everywhere; only the fuzz programs link its driver.
if(MOXDUOVEX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Sanitizer builds are optimised, so the framework's assertions are logged instead of being
# compiled out; the test runner fails any test that logs one.
if(MOXDUOVEX_LOG_ASSERTIONS)
    add_compile_definitions(JUCE_LOG_ASSERTIONS=1)
endif()
