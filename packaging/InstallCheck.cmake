# cmake -DBUILD_DIR=... -DSTAGE=... -DSOURCE_DIR=... -DPROGRAMS=a,b -DUSER_UNITS=x,y
#       -P InstallCheck.cmake
#
# Installs the build with prefix /usr into STAGE (through DESTDIR) and checks
# that exactly the expected files arrive: the programs, executable; the desktop
# entry with its names, comment, categories and icon (and accepted by
# desktop-file-validate when that is present); the icon as SVG and as 48 and
# 256 pixel PNGs; the README; each systemd user unit NAME.service starting the
# installed program NAME and wanted by the user's default target. STAGE is removed again, also when a check fails.
cmake_minimum_required(VERSION 3.25)

set(errors "")
macro(fail message)
  string(APPEND errors "${message}\n")
endmacro()

file(REMOVE_RECURSE "${STAGE}")
set(ENV{DESTDIR} "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE installed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT installed EQUAL 0)
  fail("cmake --install failed: ${output}")
endif()

set(share usr/share)
set(entry ${share}/applications/navoket.desktop)
set(icons ${share}/icons/hicolor)
set(expected ${entry} ${icons}/scalable/apps/navoket.svg ${icons}/48x48/apps/navoket.png
             ${icons}/256x256/apps/navoket.png ${share}/doc/navoket/README.md)
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  list(APPEND expected usr/bin/${program})
  execute_process(COMMAND test -x "${STAGE}/usr/bin/${program}" RESULT_VARIABLE notExecutable)
  if(NOT notExecutable EQUAL 0)
    fail("usr/bin/${program} is not an executable file")
  endif()
endforeach()
string(REPLACE "," ";" units "${USER_UNITS}")
foreach(unit IN LISTS units)
  get_filename_component(name "${unit}" NAME)
  list(APPEND expected usr/lib/systemd/user/${name})
endforeach()

foreach(unit IN LISTS units)
  get_filename_component(name "${unit}" NAME)
  get_filename_component(program "${unit}" NAME_WE)
  set(installed "${STAGE}/usr/lib/systemd/user/${name}")
  if(EXISTS "${installed}")
    file(READ "${installed}" text)
    foreach(line "[Service]" "ExecStart=/usr/bin/${program}" "[Install]"
                 "WantedBy=default.target")
      string(FIND "${text}" "\n${line}\n" at)
      if(at EQUAL -1)
        fail("the unit ${name} lacks the line ${line}")
      endif()
    endforeach()
  endif()
endforeach()

file(GLOB_RECURSE arrived LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT arrived)
list(SORT expected)
if(NOT arrived STREQUAL expected)
  fail("installed files differ\n  expected: ${expected}\n  arrived:  ${arrived}")
endif()

if(EXISTS "${STAGE}/${entry}")
  file(READ "${STAGE}/${entry}" desktop)
  foreach(line "Type=Application" "Name=Navoket" "Name[zh_CN]=船期变动检测" "Comment="
               "Exec=navoket" "Icon=navoket" "Categories=Office;Network;")
    string(FIND "${desktop}" "\n${line}" at)
    if(at EQUAL -1)
      fail("the desktop entry lacks the line ${line}")
    endif()
  endforeach()
  find_program(validate desktop-file-validate)
  if(validate)
    execute_process(COMMAND "${validate}" "${STAGE}/${entry}" RESULT_VARIABLE invalid
                    OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(NOT invalid EQUAL 0)
      fail("desktop-file-validate refuses the entry: ${report}")
    endif()
  endif()
endif()

# A PNG's width and height are the two big-endian words after its IHDR tag.
foreach(size 48 256)
  set(png "${STAGE}/${icons}/${size}x${size}/apps/navoket.png")
  if(EXISTS "${png}")
    file(READ "${png}" header OFFSET 12 LIMIT 12 HEX)
    math(EXPR word "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${word}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    math(EXPR zeros "8 - ${length}")
    string(REPEAT "0" ${zeros} padding)
    if(NOT header STREQUAL "49484452${padding}${digits}${padding}${digits}")
      fail("${png} is not a ${size} x ${size} PNG")
    endif()
  endif()
endforeach()
set(svg "${STAGE}/${icons}/scalable/apps/navoket.svg")
if(EXISTS "${svg}")
  file(READ "${svg}" drawing)
  string(FIND "${drawing}" "<svg" at)
  if(at EQUAL -1)
    fail("${svg} is no SVG drawing")
  endif()
endif()
if(EXISTS "${STAGE}/${share}/doc/navoket/README.md")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/README.md"
                          "${STAGE}/${share}/doc/navoket/README.md" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    fail("the installed README is not the project's")
  endif()
endif()

file(REMOVE_RECURSE "${STAGE}")
if(errors)
  message(FATAL_ERROR "${errors}")
endif()
message(STATUS "installed as expected: ${arrived}")
