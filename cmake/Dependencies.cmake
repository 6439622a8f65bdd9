# Libraries the SDK links. Each later part of the SDK appends its own here.
set(WY_SDK_LIBS ${CMAKE_DL_LIBS})
set(WY_SDK_INCLUDES "")
