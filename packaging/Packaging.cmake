# The Debian package, mox-duovex_<version>_<arch>.deb, built by scripts/package.sh with CPack's DEB
# generator: install rules for everything the package carries, the man page of the renderer, and
# the control data. Depends comes from dpkg-shlibdeps over the installed binaries, plus the X11
# libraries the framework opens at run time, which no linker records.
if(NOT (MOXDUOVEX_PLUGINS AND MOXDUOVEX_TOOLS))
    return()
endif()

set(artefacts "${PROJECT_BINARY_DIR}/MoxDuovex_artefacts/$<CONFIG>")

# Plug-ins where hosts look for system-wide ones; the factory presets as LV2 presets beside the LV2.
install(DIRECTORY "${artefacts}/VST3/Mox Duovex.vst3" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${artefacts}/LV2/Mox Duovex.lv2" "${artefacts}/LV2/mox-duovex-presets.lv2" DESTINATION lib/lv2
        USE_SOURCE_PERMISSIONS)

install(PROGRAMS "${artefacts}/Standalone/Mox Duovex" DESTINATION bin RENAME mox-duovex)
install(TARGETS moxduovex-render RUNTIME DESTINATION bin)

# The factory presets are data the programs load (the preset menu lists them, the renderer's
# --preset takes them), so they live under share/, not under share/doc/, which Debian systems may
# leave out; their folders by use come along and are the menu's submenus.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/presets/" DESTINATION share/${MOXDUOVEX_PACKAGE_NAME}/presets
        FILES_MATCHING PATTERN "*.moxp")

set(doc_folder share/doc/${MOXDUOVEX_PACKAGE_NAME})
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright"
              "${PROJECT_SOURCE_DIR}/src/resources/FONTS-NOTICE.txt"
              "${PROJECT_SOURCE_DIR}/src/resources/FONTS-LICENSE-Apache-2.0.txt"
        DESTINATION ${doc_folder})
if(TARGET user_guide)
    install(FILES "${MOXDUOVEX_USER_GUIDE_PDF}" DESTINATION ${doc_folder})
endif()

# The renderer's man page, from its --help and --version (help2man), compressed as Debian wants.
find_program(HELP2MAN_PROGRAM help2man)
if(HELP2MAN_PROGRAM)
    set(man_page "${PROJECT_BINARY_DIR}/man/moxduovex-render.1")
    add_custom_command(
        OUTPUT "${man_page}.gz"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
        COMMAND "${HELP2MAN_PROGRAM}" --no-info --section 1
                --name "render audio files through the Mox Duovex channel strip"
                --include "${PROJECT_SOURCE_DIR}/packaging/moxduovex-render.h2m"
                --output "${man_page}" "$<TARGET_FILE:moxduovex-render>"
        COMMAND gzip -9nf "${man_page}"
        DEPENDS moxduovex-render "${PROJECT_SOURCE_DIR}/packaging/moxduovex-render.h2m"
        COMMENT "Writing the renderer's man page"
        VERBATIM)
    add_custom_target(moxduovex_man_page ALL DEPENDS "${man_page}.gz")
    install(FILES "${man_page}.gz" DESTINATION share/man/man1)
else()
    message(STATUS "help2man not found: no man page for the renderer")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MOXDUOVEX_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "${MOXDUOVEX_COMPANY}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${MOXDUOVEX_COMPANY} <support@vantorel.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mid/Side and Left/Right channel strip (VST3, LV2, standalone)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Mox Duovex is a stereo channel strip for the mix bus. It splits the signal into Mid and Side or "
    "Left and Right and gives each its own input gain, four-band equaliser, compressor, drive, "
    "output gain and pan. This package holds the VST3 and LV2 plug-ins (with the factory presets as "
    "LV2 presets), the standalone program mox-duovex, the offline renderer moxduovex-render and the "
    "user guide.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MOXDUOVEX_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# Builds the package from this build, checks it and unpacks it; labelled so the quick test run
# can leave it out.
if(MOXDUOVEX_TESTS)
    add_test(NAME debian_package
        COMMAND "${PROJECT_SOURCE_DIR}/packaging/check-package.sh" "${PROJECT_BINARY_DIR}" "${PROJECT_VERSION}"
                "${MOXDUOVEX_LV2_URI}")
    set_tests_properties(debian_package PROPERTIES LABELS package TIMEOUT 600)
endif()
