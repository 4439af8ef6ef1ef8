# Compresses one file as Debian packages ship manual pages and changelogs:
#
#   cmake -DGZIP=/usr/bin/gzip -DINPUT=page.1 -DOUTPUT=page.1.gz -P Gzip.cmake
#
# gzip -9n: the best compression, and no name or time stamp in the header, so
# that the same input always makes the same bytes. The output appears whole or
# not at all.
cmake_minimum_required(VERSION 3.22)

foreach(name GZIP INPUT OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "Gzip.cmake: -D${name}=... is missing")
  endif()
endforeach()

execute_process(COMMAND "${GZIP}" -9n -c "${INPUT}"
  OUTPUT_FILE "${OUTPUT}.part"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "gzip -9n ${INPUT}: ${status}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
