# Everything a system installation holds beside the two programs: the icons, the desktop entry,
# the AppStream metadata, the stage file type, the manual pages and the documents; and the Debian
# package that CPack makes of it all (scripts/package.sh).

# The name the desktop and the software centre know the editor by: the desktop entry's file name and
# the AppStream id.
set(QUILLMERE_APP_ID org.quillmere.Quillmere)
set(QUILLMERE_STAGE_MIME_TYPE application/x-quillmere-stage)
set(QUILLMERE_HOMEPAGE_URL "https://quillmere.example"
    CACHE STRING "The project's home page, named by the package and the AppStream metadata")
set(QUILLMERE_FILES_URL "${QUILLMERE_HOMEPAGE_URL}/raw/main"
    CACHE STRING "Where the repository's files are served (the AppStream screenshot is one)")
set(QUILLMERE_MAINTAINER "Quillmere contributors <maintainers@quillmere.example>"
    CACHE STRING "The package's maintainer, as Name <address>")

set(install_dir ${CMAKE_CURRENT_SOURCE_DIR}/app/install)
set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/install)
find_program(QUILLMERE_GZIP gzip REQUIRED)

# gzip -9n: the best compression and no time stamp, so the same text gives the same bytes.
function(quillmere_gzip source target)
  add_custom_command(
    OUTPUT ${target}
    COMMAND ${QUILLMERE_GZIP} -9n -c ${source} > ${target}
    DEPENDS ${source}
    COMMENT "Compressing ${target}")
  set_property(GLOBAL APPEND PROPERTY quillmere_gzipped ${target})
endfunction()

# The release date, in the changelog's form ("Tue, 22 Dec 2026 00:00:00 +0000").
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" date_ok
       "${QUILLMERE_RELEASE_DATE}")
if(NOT date_ok)
  message(FATAL_ERROR "QUILLMERE_RELEASE_DATE is not YYYY-MM-DD: ${QUILLMERE_RELEASE_DATE}")
endif()
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(day_names Sun Mon Tue Wed Thu Fri Sat)
math(EXPR month_index "${month} - 1")
list(GET month_offsets ${month_index} month_offset)
list(GET month_names ${month_index} month_name)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${year} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${month_offset} + ${day}) % 7")
list(GET day_names ${weekday} day_name)
set(QUILLMERE_CHANGELOG_DATE "${day_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 00:00:00 +0000")

# Manual pages.
foreach(page quillmere-cli.1 quillmere.1)
  if(page STREQUAL "quillmere.1" AND NOT QUILLMERE_GUI)
    continue()
  endif()
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/docs/man/${page} ${generated_dir}/${page} @ONLY)
  quillmere_gzip(${generated_dir}/${page} ${generated_dir}/${page}.gz)
  install(FILES ${generated_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The documents: the README, the stage's JSON form that quillmere-cli reads and writes, the licence
# in the form Debian reads it, the changelog and the demo stage.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence_text)
string(REGEX REPLACE "\n+$" "" licence_text "${licence_text}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " licence_text " ${licence_text}")
file(
  WRITE ${generated_dir}/copyright.new
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Quillmere\n"
  "Upstream-Contact: ${QUILLMERE_MAINTAINER}\n"
  "Source: ${QUILLMERE_HOMEPAGE_URL}\n"
  "\n"
  "Files: *\n"
  "Copyright: Quillmere contributors\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${licence_text}\n")
configure_file(${generated_dir}/copyright.new ${generated_dir}/copyright COPYONLY)
configure_file(${install_dir}/changelog.in ${generated_dir}/changelog @ONLY)
quillmere_gzip(${generated_dir}/changelog ${generated_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/docs/stage-json.md
              ${CMAKE_CURRENT_SOURCE_DIR}/docs/query.md
              ${CMAKE_CURRENT_SOURCE_DIR}/docs/zoom.md
              ${CMAKE_CURRENT_SOURCE_DIR}/docs/journal.md
              ${generated_dir}/copyright ${generated_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The demo stage, for trying the editor and quillmere-cli at once; examples live beside the
# documents, as Debian has them.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/samples/demo.dat
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(QUILLMERE_GUI)
  # Qt names the window after the desktop entry, so the desktop matches the two.
  target_compile_definitions(quillmere_gui PRIVATE QUILLMERE_APP_ID="${QUILLMERE_APP_ID}")

  # The application icon in the icon theme's sizes, drawn by the program's own code.
  add_executable(quillmere-write-icon ${install_dir}/write_app_icon.cpp)
  target_link_libraries(quillmere-write-icon PRIVATE quillmere_gui)
  set(icon_sizes 16 24 32 48 64 128 256)
  set(icon_files)
  foreach(size IN LISTS icon_sizes)
    list(APPEND icon_files ${generated_dir}/icons/${size}/quillmere.png)
    install(FILES ${generated_dir}/icons/${size}/quillmere.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_command(
    OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:quillmere-write-icon> ${generated_dir}/icons ${icon_sizes}
    DEPENDS quillmere-write-icon
    COMMENT "Drawing the application icon")
  add_custom_target(quillmere_icons ALL DEPENDS ${icon_files})

  # The stage file type and the AppStream metadata.
  configure_file(${install_dir}/quillmere-mime.xml.in ${generated_dir}/quillmere.xml @ONLY)
  install(FILES ${generated_dir}/quillmere.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  configure_file(${install_dir}/${QUILLMERE_APP_ID}.metainfo.xml.in
                 ${generated_dir}/${QUILLMERE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated_dir}/${QUILLMERE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The desktop entry. Exec names the installed program by its full path, known only at install
  # time (CPack installs with its own prefix).
  install(CODE "
    set(QUILLMERE_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillmere\")
    set(QUILLMERE_STAGE_MIME_TYPE \"${QUILLMERE_STAGE_MIME_TYPE}\")
    set(desktop_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    file(MAKE_DIRECTORY \"\${desktop_dir}\")
    configure_file(\"${install_dir}/${QUILLMERE_APP_ID}.desktop.in\"
                   \"\${desktop_dir}/${QUILLMERE_APP_ID}.desktop\" @ONLY)
    message(STATUS \"Installing: \${desktop_dir}/${QUILLMERE_APP_ID}.desktop\")
  ")
endif()

get_property(gzipped GLOBAL PROPERTY quillmere_gzipped)
add_custom_target(quillmere_compressed_docs ALL DEPENDS ${gzipped})

# The Debian package: cpack -G DEB from a Release build (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmere contributors")
set(CPACK_PACKAGE_CONTACT "${QUILLMERE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the stage files of a Wii platform game")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmere opens, shows, edits and saves the stage files of a Wii platform game:
the cell map with its collision shapes, terrain kinds, materials and slide
speeds, the appearance layers, the boxes, the moving terrain, the enemies,
gimmicks, items, bosses and special items, the background, graphic set and
music. It draws the map as collision shapes or as appearance colours, saves
the stage back byte for byte and exports the map as a BMP picture.

The package also holds quillmere-cli, the same core without a window, for
batch work on many stage files: load logs, canonical rewrites, summaries and
map pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${install_dir}/strip_sections.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMERE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLMERE_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the editor loads at run time, which the programs' libraries do not name: the platform
# plugins, the fonts its texts draw with (IPA P Gothic, and Noto Sans CJK for the characters it
# lacks) and Qt's own translations.
if(QUILLMERE_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "qt6-qpa-plugins, fonts-ipafont-gothic, fonts-noto-cjk, qt6-translations-l10n")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
