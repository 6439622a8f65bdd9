# Libraries the SDK links. Each later part of the SDK appends its own here.
set(WY_SDK_LIBS ${CMAKE_DL_LIBS})
set(WY_SDK_INCLUDES "")

# JBIG-KIT's T.85 coder (the JBIG raster form). Only the shared library exports the
# jbg85_* functions, so that one is named explicitly.
find_path(WY_JBIG85_INCLUDE_DIR jbig85.h REQUIRED)
find_library(WY_JBIG85_LIBRARY NAMES libjbig.so libjbig.so.0 REQUIRED)
list(APPEND WY_SDK_LIBS ${WY_JBIG85_LIBRARY})
list(APPEND WY_SDK_INCLUDES ${WY_JBIG85_INCLUDE_DIR})

# zint (barcode widths). Debian's libzint-dev ships no pkg-config file.
find_path(ZINT_INCLUDE_DIR zint.h)
find_library(ZINT_LIBRARY NAMES zint)
if(NOT ZINT_INCLUDE_DIR OR NOT ZINT_LIBRARY)
  message(FATAL_ERROR "zint not found (Debian package libzint-dev)")
endif()
list(APPEND WY_SDK_LIBS ${ZINT_LIBRARY})
list(APPEND WY_SDK_INCLUDES ${ZINT_INCLUDE_DIR})

# ---- CUPS (the spooler stand-in on Linux) ----
if(NOT WIN32)
  find_program(WY_CUPS_CONFIG cups-config)
  if(WY_CUPS_CONFIG)
    execute_process(COMMAND ${WY_CUPS_CONFIG} --libs OUTPUT_VARIABLE WY_CUPS_LIBS
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(WY_CUPS_LIBS UNIX_COMMAND "${WY_CUPS_LIBS}")
  else()
    find_library(WY_CUPS_LIBS cups REQUIRED)
  endif()
  list(APPEND WY_SDK_LIBS ${WY_CUPS_LIBS})
endif()

# libqrencode (page layout measures a QR code's side before the printer draws it).
find_package(PkgConfig REQUIRED)
pkg_check_modules(WY_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
list(APPEND WY_SDK_LIBS PkgConfig::WY_QRENCODE)
