# Libraries the SDK links. Each later part of the SDK appends its own here.
set(WY_SDK_LIBS ${CMAKE_DL_LIBS})
set(WY_SDK_INCLUDES "")

# zint (barcode widths). Debian's libzint-dev ships no pkg-config file.
find_path(ZINT_INCLUDE_DIR zint.h)
find_library(ZINT_LIBRARY NAMES zint)
if(NOT ZINT_INCLUDE_DIR OR NOT ZINT_LIBRARY)
  message(FATAL_ERROR "zint not found (Debian package libzint-dev)")
endif()
list(APPEND WY_SDK_LIBS ${ZINT_LIBRARY})
list(APPEND WY_SDK_INCLUDES ${ZINT_INCLUDE_DIR})
