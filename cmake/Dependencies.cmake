# Libraries the SDK links. Each later part of the SDK appends its own here.
set(WY_SDK_LIBS ${CMAKE_DL_LIBS})
set(WY_SDK_INCLUDES "")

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
