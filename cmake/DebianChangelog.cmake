# Writes the Debian package's changelog from CHANGELOG.md, one entry a release:
#
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=hoofmark
#         -DVERSION=3.2.525 -DMAINTAINER="Name <address>" -P DebianChangelog.cmake
#
# CHANGELOG.md's releases are headed `## VERSION (YYYY-MM-DD)`, newest first, each
# followed by a list: items start with "- ", their further lines with two blanks.
# Text before the first release is left out. The newest release must be VERSION,
# the package's version. Anything else under a release, or a line that would be
# longer than 80 bytes in the Debian changelog, stops the build with the
# line's number, rather than making a changelog lintian or dpkg would misread.
cmake_minimum_required(VERSION 3.22)

foreach(name INPUT OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "DebianChangelog.cmake: -D${name}=... is missing")
  endif()
endforeach()

# "Sun, 13 Dec 2026 12:00:00 +0000" for 2026-12-13 (Sakamoto's day of the week).
# Releases of one day are told apart by their place in the file: the newest at
# noon, each older one a minute before the one above it (`older` minutes).
function(debian_date year month day older out)
  math(EXPR y "${year}")
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${m} - 1")
  list(GET offsets ${i} offset)
  if(m LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET day_names ${weekday} day_name)
  list(GET month_names ${i} month_name)
  math(EXPR minutes "12 * 60 - ${older}")
  math(EXPR hour "${minutes} / 60")
  math(EXPR minute "${minutes} % 60")
  if(minute LESS 10)
    set(minute "0${minute}")
  endif()
  set(${out} "${day_name}, ${day} ${month_name} ${year} ${hour}:${minute}:00 +0000" PARENT_SCOPE)
endfunction()

file(READ "${INPUT}" text)
# One list element a line, empty lines kept: semicolons and brackets would split
# or join elements, so they travel as placeholders.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "[" "<open>" text "${text}")
string(REPLACE "]" "<close>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(out "")
set(release "")     # the version of the release being written
set(items 0)        # its items so far
set(line_no 0)
set(footer "")

macro(end_release)
  if(release)
    if(items EQUAL 0)
      message(FATAL_ERROR "${INPUT}: release ${release} has no items")
    endif()
    string(APPEND out "\n${footer}\n")
  endif()
endmacro()

set(releases_above 0)
foreach(line IN LISTS lines)
  math(EXPR line_no "${line_no} + 1")
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<open>" "[" line "${line}")
  string(REPLACE "<close>" "]" line "${line}")
  string(REPLACE "`" "" plain "${line}")
  if(line MATCHES "^## ([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    set(version "${CMAKE_MATCH_1}")
    debian_date("${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}" "${releases_above}" date)
    math(EXPR releases_above "${releases_above} + 1")
    end_release()
    if(NOT release AND NOT version STREQUAL VERSION)
      message(FATAL_ERROR "${INPUT}:${line_no}: the newest release is ${version}, "
        "but the package's version is ${VERSION}")
    endif()
    if(release)
      string(APPEND out "\n")
    endif()
    set(release "${version}")
    set(items 0)
    set(footer " -- ${MAINTAINER}  ${date}")
    string(APPEND out "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
  elseif(line MATCHES "^#")
    if(release)
      message(FATAL_ERROR "${INPUT}:${line_no}: not a release heading "
        "`## VERSION (YYYY-MM-DD)`: ${line}")
    endif()
  elseif(NOT release OR line STREQUAL "")
    # Text before the first release, and the blank lines between items.
  elseif(plain MATCHES "^- (.+)$")
    set(entry "  * ${CMAKE_MATCH_1}")
    math(EXPR items "${items} + 1")
  elseif(plain MATCHES "^  ([^ ].*)$" AND items GREATER 0)
    set(entry "    ${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${INPUT}:${line_no}: under release ${release}, a line that is "
      "neither a list item (\"- \") nor its continuation (two blanks): ${line}")
  endif()
  if(release AND DEFINED entry)
    string(LENGTH "${entry}" width)
    if(width GREATER 80)
      message(FATAL_ERROR "${INPUT}:${line_no}: ${width} bytes in the Debian "
        "changelog, more than 80: ${line}")
    endif()
    string(APPEND out "${entry}\n")
    unset(entry)
  endif()
endforeach()
end_release()

if(NOT release)
  message(FATAL_ERROR "${INPUT}: no release heading `## VERSION (YYYY-MM-DD)`")
endif()
file(WRITE "${OUTPUT}" "${out}")
