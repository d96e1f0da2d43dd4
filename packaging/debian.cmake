# The Debian package of the install tree (cpack -G DEB), and its test.

# Files for the package alone, not for a plain install: statically linked
# programs are meant, and the package says so to lintian.
set(package_only_files)
if(programs_linked_statically)
  set(overrides ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
  install(FILES lintian-overrides DESTINATION ${overrides} RENAME ${package_name} COMPONENT debian_package
          EXCLUDE_FROM_ALL)
  list(APPEND package_only_files ${overrides}/${package_name})
endif()

set(CONSOLE_PROGRAMS_MAINTAINER "The console programs authors <maintainers@users.noreply.c-seed-799b0449.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German console programs, exact to the byte")
# The description's list of the programs, a line each as Debian shows them.
console_program_lines(CONSOLE_PROGRAM_LINES " * " "" 1)
configure_file(description ${CMAKE_CURRENT_BINARY_DIR}/description @ONLY)
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_BINARY_DIR}/description)
# Given as text: read from the file, CPack would write an apostrophe as &apos;.
file(READ ${CMAKE_CURRENT_BINARY_DIR}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_CONTACT ${CONSOLE_PROGRAMS_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# What a plain install puts in, and the package's own files.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
if(package_only_files)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian_package;/")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The architecture the programs are built for, which CPack would take from dpkg.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CONSOLE_PROGRAMS_DEBIAN_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CONSOLE_PROGRAMS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps knows nothing of musl's loader and library, which a program
# linked dynamically on musl needs: the package names musl itself.
if(CONSOLE_PROGRAMS_ON_MUSL AND NOT programs_linked_statically)
  execute_process(COMMAND dpkg-query --showformat=\${source:Upstream-Version} --show musl OUTPUT_VARIABLE musl_version
                  RESULT_VARIABLE failed)
  if(failed OR NOT musl_version)
    message(FATAL_ERROR "dpkg-query finds no Debian package musl for the package's dependency")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "musl (>= ${musl_version})")
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

if(CONSOLE_PROGRAMS_PACKAGE_TESTS AND artefact_dir)
  add_test(NAME packaged_programs COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-package ${artefact_make-deb} ${expected}
                                          ${CMAKE_CURRENT_BINARY_DIR}/package-check ${package_name} ${PROJECT_VERSION}
                                          ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} ${package_only_files} --
                                          ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(packaged_programs PROPERTIES FIXTURES_SETUP unpacked_package)
endif()
