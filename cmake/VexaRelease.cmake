# The release: version resources of the programs, the install rules (the
# programs and their guide; the library as an SDK with a CMake package) and the
# two ZIP packages of the Windows build (`--target package`).
#
# The version is the project's (CMakeLists.txt) and nowhere else: vexa-cli
# --version, the version resources, the manifest and the package names take it
# from there.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VEXA_COMPANY "Morvane")
set(VEXA_COPYRIGHT "Copyright (C) 2026 Morvane")
set(VEXA_VERSION_FOUR "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(VEXA_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")

# --- Version resources ----------------------------------------------------------

# vexa_version_resource(TARGET FILE_NAME DESCRIPTION): gives the program a
# version resource generated from the project version.
function(vexa_version_resource target file description)
  set(VEXA_RC_NAME "${target}")
  set(VEXA_RC_FILE "${file}")
  set(VEXA_RC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VexaVersion.rc.in
                 ${VEXA_GENERATED_DIR}/${target}-version.rc @ONLY)
  target_sources(${target} PRIVATE ${VEXA_GENERATED_DIR}/${target}-version.rc)
endfunction()

if(WIN32)
  if(TARGET Vexa)
    vexa_version_resource(Vexa Vexa.exe "Vexa - outlines of filled solids")
    # The manifest carries the version too; app/Vexa.rc takes it from here.
    configure_file(${PROJECT_SOURCE_DIR}/app/Vexa.manifest.in
                   ${VEXA_GENERATED_DIR}/Vexa.manifest @ONLY)
    target_include_directories(Vexa PRIVATE ${VEXA_GENERATED_DIR})
  endif()
  if(TARGET vexa-cli)
    vexa_version_resource(vexa-cli vexa-cli.exe "Vexa command-line tool")
  endif()
endif()

# --- Texts for Notepad ------------------------------------------------------------

# vexa_notepad_text(SOURCE DEST): the UTF-8 text SOURCE (LF line ends, as the
# repository keeps it) as DEST with a byte order mark and CR LF line ends, with
# @PROJECT_VERSION@ replaced by the version.
function(vexa_notepad_text source dest)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(CONFIGURE "${text}" text @ONLY)
  string(ASCII 239 187 191 bom)
  file(WRITE ${dest} "${bom}${text}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# --- The programs and their guide (component "app") ---------------------------------

# Folders made by the install get fixed permissions, whatever the umask, so
# that the packages do not depend on the machine that makes them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(VEXA_APP_BIN .)
  set(VEXA_APP_DOC .)
else()
  set(VEXA_APP_BIN ${CMAKE_INSTALL_BINDIR})
  set(VEXA_APP_DOC ${CMAKE_INSTALL_DOCDIR})
endif()
vexa_notepad_text(${PROJECT_SOURCE_DIR}/LICENSE ${VEXA_GENERATED_DIR}/LICENSE.txt)
foreach(program Vexa vexa-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${VEXA_APP_BIN} COMPONENT app)
  endif()
endforeach()
install(FILES ${VEXA_GENERATED_DIR}/LICENSE.txt DESTINATION ${VEXA_APP_DOC} COMPONENT app)
if(WIN32)
  foreach(lang ja en)
    vexa_notepad_text(${PROJECT_SOURCE_DIR}/packaging/README-${lang}.txt
                      ${VEXA_GENERATED_DIR}/README-${lang}.txt)
    install(FILES ${VEXA_GENERATED_DIR}/README-${lang}.txt DESTINATION . COMPONENT app)
  endforeach()
  # The sample selections, and the pictures of the sample where docs/ has them.
  file(GLOB VEXA_SAMPLE_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.svg)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/JWC_TEMP.TXT
                ${PROJECT_SOURCE_DIR}/examples/JWC_TEMP_cp932.TXT
                ${VEXA_SAMPLE_PICTURES}
          DESTINATION examples COMPONENT app)
endif()

# --- The library as an SDK (component "sdk") -----------------------------------------

# find_package(Vexa) gives Vexa::jwwgaibu, Vexa::myfunc and Vexa::platform; the
# headers go flat into include/vexa, as the libraries include each other.
set_target_properties(vexa_platform PROPERTIES EXPORT_NAME platform)
foreach(lib jwwgaibu myfunc vexa_platform)
  target_compile_features(${lib} INTERFACE cxx_std_20)
endforeach()
set(VEXA_SDK_INCLUDE ${CMAKE_INSTALL_INCLUDEDIR}/vexa)
set(VEXA_SDK_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/Vexa)
install(TARGETS jwwgaibu myfunc vexa_platform EXPORT VexaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk
        INCLUDES DESTINATION ${VEXA_SDK_INCLUDE})
install(FILES ${PROJECT_SOURCE_DIR}/jwwgaibu/JwwGaibu.h
              ${PROJECT_SOURCE_DIR}/myfunc/MyFunc.h
              ${PROJECT_SOURCE_DIR}/platform/FileSystem.h
              ${PROJECT_SOURCE_DIR}/platform/Keyboard.h
              ${PROJECT_SOURCE_DIR}/platform/TextFile.h
        DESTINATION ${VEXA_SDK_INCLUDE} COMPONENT sdk)
install(EXPORT VexaTargets NAMESPACE Vexa:: DESTINATION ${VEXA_SDK_CMAKE} COMPONENT sdk)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VexaConfig.cmake.in
                              ${VEXA_GENERATED_DIR}/VexaConfig.cmake
                              INSTALL_DESTINATION ${VEXA_SDK_CMAKE})
write_basic_package_version_file(${VEXA_GENERATED_DIR}/VexaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${VEXA_GENERATED_DIR}/VexaConfig.cmake ${VEXA_GENERATED_DIR}/VexaConfigVersion.cmake
        DESTINATION ${VEXA_SDK_CMAKE} COMPONENT sdk)
install(FILES ${VEXA_GENERATED_DIR}/LICENSE.txt DESTINATION . COMPONENT sdk)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/client/ DESTINATION examples/client
        COMPONENT sdk)

# --- The packages (Windows build) ------------------------------------------------------

# Vexa-<version>-win64.zip (the programs, the guide, the samples) and
# Vexa-<version>-win64-sdk.zip (the SDK), each with one top folder of its own
# name. The files are in a fixed order and dated by the commit
# (cmake/VexaCPackEpoch.cmake), so the ZIPs are reproducible.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Vexa)
  set(CPACK_PACKAGE_VENDOR ${VEXA_COMPANY})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME Vexa-${PROJECT_VERSION}-win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL app sdk)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_ARCHIVE_APP_FILE_NAME Vexa-${PROJECT_VERSION}-win64)
  set(CPACK_ARCHIVE_SDK_FILE_NAME Vexa-${PROJECT_VERSION}-win64-sdk)
  set(CPACK_VEXA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/VexaCPackEpoch.cmake)
  include(CPack)
endif()
